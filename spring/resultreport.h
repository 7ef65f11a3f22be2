#pragma once
// resultreport: the standard result report "Konstantkraftfeder" of a spring (inputs, material,
// forces, travel, stresses, fatigue life, mass, work and the calculation messages) through the
// report writer (reportWriter) to the configured text output.

#include <cstdint>
#include <string>

namespace qorva {

struct Spring;

// Writes the report of the spring s to the output device (OutputDeviceCode; 0, the callers'
// choice, is the configured text output) with the name CurrentFileName + ".TXT". While FatalError
// is set the calculation messages are offered instead (ShowCalcMessages) and nothing is written.
// A cancelled or failed output sets ErrorFlag.
void PrintSpringResults(const Spring& s, uint16_t device = 0);

// The fatigue-life rows (load cycles to fracture and life in hours) of s when it is dynamic and the
// permissible stroke stress of the calculation is above 0; nothing otherwise, and nothing once
// ErrorFlag is set (the report has stopped).
void WriteFatigueLifeLines(const Spring& s);

// The symbol of the modulus of elasticity at the operating temperature (celsius, as stored): "E" and
// the temperature in the unit system's temperature unit, in whole degrees at every number of digits
// ("E212" at 100 degrees Celsius in English units). The report, the spring views and the material
// diagrams all name the hot modulus by it.
std::string OperatingEModulusSymbol(long double celsius);

}  // namespace qorva
