// productdata: product start values of the spring data and the demonstration spring.
#include "spring/productdata.h"

#include "spring/spring.h"
#include "spring/familydata.h"

namespace qorva {

void SetStartInputs(FamilyData& g, ProductData& q) {
  // The product's own part starts from its member values (WidthThicknessRatio stays 0 until the
  // first calculation); the family values below are the ones the product overrides.
  q = ProductData{};
  g.PermissibleStress = 0;
  g.OperatingEModulus = g.EModulus;
  g.BandWidth = 50;
  g.BandThickness = 0.5;
  g.ThicknessTolerance = 0;
  g.MaterialNumber = 12;
}

void PresetDemoSpring(Spring& s) {
  // Record 12 of the shipped table, named by its designation and values: a packed table has it
  // elsewhere, and a copy of it under the same designation is another material.
  s.family.MaterialNumber = 12;
  s.material = MaterialDesignation{{"1.4310 X10CrNi18-8 EN 10151 +C1700", "Federband nichtrostend", "Rm 1700-1900", "AISI 301"}};
  s.materialValues = "185000|7.9|1700|1|0|0|0|0|0|0|0|0|0|0|0|0|0|0|3|0|0.3|0|0.7|12";
  s.family.BandWidth = 50;
  s.family.BandThickness = 0.5;
  s.family.LoadType = 2;
  s.product.OuterDiameter = 85;
  s.product.InnerDiameter = 80;
  s.product.BendingDiameter = 80;
}

}  // namespace qorva
