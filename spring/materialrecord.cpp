// materialrecord: loading of the material record and the strength laws (tensile strength over thickness,
// modulus at temperature, Goodman fatigue evaluation).
#include "spring/materialrecord.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <variant>

#include "foundation/errorlist.h"
#include "foundation/programstate.h"
#include "foundation/messagebox.h"
#include "foundation/utilmath.h"
#include "foundation/utilstr.h"
#include "foundation/desktopsettings.h"
#include "platform/codepage.h"
#include "spring/materialsource.h"
#include "spring/materialtable.h"
#include "spring/familydata.h"
#include "xbase/access/tableaccess.h"

namespace qorva {

namespace {

constexpr int kMaterialFields = 29;
const std::string kTableName = "yeb9wst.dbf";
const std::string kTableError = "Fatal  : yeb9wst DBF error";
constexpr uint16_t kHelpTopicMaterialTable = 9590;

// A number field's text as a number, whatever the field's width and decimals (a spreadsheet that
// saves a table may widen a whole-number field to "1700.0"); blanks around it are the field's padding,
// an empty field has no value (0). False for a text that is no number or none a double holds.
bool FieldNumber(const std::string& s, long double& value) {
  value = 0;
  const std::string t = TrimStr(s);
  if (t.empty()) return true;
  return TryStrToReal(t, value) && std::fabs(value) <= std::numeric_limits<double>::max();
}

// The first field that holds no number is noted in the record, which is then no material.
void NoNumber(MaterialRecord& r, int n, const std::string& text) {
  if (r.NoNumberField != 0 && r.NoNumberField != n) return;
  r.NoNumberField = n;
  r.NoNumberText = text;
}

// A field that holds a number again is no longer the one that held none.
void IsNumber(MaterialRecord& r, int n) {
  if (r.NoNumberField != n) return;
  r.NoNumberField = 0;
  r.NoNumberText.clear();
}

// A whole-number member takes the value rounded; one beyond 32 bits is no such member's number.
void SetInt(MaterialRecord& r, int n, int32_t& member, const std::string& text) {
  long double v = 0;
  member = 0;
  if (!FieldNumber(text, v) || !(std::fabs(v) < 2147483647.5L)) return NoNumber(r, n, text);
  member = static_cast<int32_t>(std::llround(v));
  IsNumber(r, n);
}

void SetReal(MaterialRecord& r, int n, double& member, const std::string& text) {
  long double v = 0;
  member = 0;
  if (!FieldNumber(text, v)) return NoNumber(r, n, text);
  member = static_cast<double>(v);
  IsNumber(r, n);
}

bool Contains(const std::string& text, const char* what) { return text.find(what) != std::string::npos; }

}  // namespace

void SetMaterialField(MaterialRecord& r, int n, const std::string& w) {
  switch (n) {
    case 1: r.Text1 = WinToDos(w); break;
    case 2: r.Text2 = WinToDos(w); break;
    case 3: r.Text3 = WinToDos(w); break;
    case 4: r.Text4 = WinToDos(w); break;
    case 5: SetInt(r, n, r.EModInt, w); break;
    case 6: SetReal(r, n, r.Rho, w); break;
    case 7: SetInt(r, n, r.Rm0, w); break;
    case 8: SetReal(r, n, r.DR0, w); break;
    case 9: SetInt(r, n, r.RmMax, w); break;
    case 10: SetInt(r, n, r.RmSlope, w); break;
    case 11: SetReal(r, n, r.GoodmanT0, w); break;
    case 12: SetInt(r, n, r.SigO, w); break;
    case 13: SetInt(r, n, r.SigOSlope, w); break;
    case 14: SetInt(r, n, r.SigH0, w); break;
    case 15: SetInt(r, n, r.SigH0Slope, w); break;
    case 16: SetReal(r, n, r.GoodmanSlope, w); break;
    case 17: SetInt(r, n, r.SigOShot, w); break;
    case 18: SetInt(r, n, r.SigOSlopeShot, w); break;
    case 19: SetInt(r, n, r.SigH0Shot, w); break;
    case 20: SetInt(r, n, r.SigH0SlopeShot, w); break;
    case 21: SetReal(r, n, r.GoodmanSlopeShot, w); break;
    case 22: SetReal(r, n, r.DMIN, w); break;
    case 23: SetReal(r, n, r.DMAX, w); break;
    case 24: SetInt(r, n, r.Value24, w); break;
    case 25: SetReal(r, n, r.Value25, w); break;
    case 26: SetReal(r, n, r.Value26, w); break;
    case 27: SetReal(r, n, r.SigmaFactor, w); break;
    case 28: r.Text28 = WinToDos(w); break;
    case 29: SetInt(r, n, r.ListNo, w); break;
    default: break;
  }
}

bool MaterialDesignation::empty() const {
  for (const std::string& t : texts)
    if (!t.empty()) return false;
  return true;
}

MaterialDesignation DesignationOf(const MaterialRecord& rec) {
  return MaterialDesignation{{TrimStr(rec.Text1), TrimStr(rec.Text2), TrimStr(rec.Text3), TrimStr(rec.Text4)}};
}

std::string DesignationText(const MaterialDesignation& d) {
  std::string out;
  for (const std::string& t : d.texts) {
    if (t.empty()) continue;
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

namespace {

// What a calculation reads of a value of the material record.
enum class CalcUse {
  Never,      // carried only
  Always,     // Goodman values, thickness range, factor
  Untyped,    // modulus, density and strength law: a material typed in brings its own
};

// The values of the record in the order of MaterialValuesText, with their table fields and ranges.
constexpr long double kAny = std::numeric_limits<long double>::infinity();
constexpr long double kStress = 10000;  // N/mm², above any spring steel's strength
constexpr long double kModulus = 1000000;  // N/mm², five times that of steel
constexpr long double kDensity = 30;  // kg/dm³, above the heaviest metal's
constexpr long double kThickness = 100;  // mm
struct ValueField {
  int n;
  std::variant<int32_t MaterialRecord::*, double MaterialRecord::*> member;
  CalcUse use;
  MaterialValueRange range;
  bool needed = false;  // the calculation cannot do without it: 0 (or empty) is no value
};
const std::array<ValueField, 24> kValueFields{{
    {5, &MaterialRecord::EModInt, CalcUse::Untyped, {0, kModulus}, true},
    {6, &MaterialRecord::Rho, CalcUse::Untyped, {0, kDensity}, true},
    {7, &MaterialRecord::Rm0, CalcUse::Untyped, {0, kStress}, true},
    {8, &MaterialRecord::DR0, CalcUse::Untyped, {0, kThickness}, true},
    {9, &MaterialRecord::RmMax, CalcUse::Untyped, {0, kStress}},
    {10, &MaterialRecord::RmSlope, CalcUse::Untyped, {-kStress, kStress}},
    // 0 or less: no Goodman values.
    {11, &MaterialRecord::GoodmanT0, CalcUse::Always, {-kThickness, kThickness}},
    {12, &MaterialRecord::SigO, CalcUse::Always, {0, kStress}},
    {13, &MaterialRecord::SigOSlope, CalcUse::Always, {-kStress, kStress}},
    {14, &MaterialRecord::SigH0, CalcUse::Always, {0, kStress}},
    {15, &MaterialRecord::SigH0Slope, CalcUse::Always, {-kStress, kStress}},
    {16, &MaterialRecord::GoodmanSlope, CalcUse::Always, {0, 10}},
    {17, &MaterialRecord::SigOShot, CalcUse::Always, {0, kStress}},
    {18, &MaterialRecord::SigOSlopeShot, CalcUse::Always, {-kStress, kStress}},
    {19, &MaterialRecord::SigH0Shot, CalcUse::Always, {0, kStress}},
    {20, &MaterialRecord::SigH0SlopeShot, CalcUse::Always, {-kStress, kStress}},
    {21, &MaterialRecord::GoodmanSlopeShot, CalcUse::Always, {0, 10}},
    {22, &MaterialRecord::DMIN, CalcUse::Always, {0, kThickness}},
    {23, &MaterialRecord::DMAX, CalcUse::Always, {0, kThickness}},
    {24, &MaterialRecord::Value24, CalcUse::Never, {-kAny, kAny}},
    {25, &MaterialRecord::Value25, CalcUse::Never, {-kAny, kAny}},
    {26, &MaterialRecord::Value26, CalcUse::Never, {-kAny, kAny}},
    // sigma zul / Rm; 0 stands for the program's factor.
    {27, &MaterialRecord::SigmaFactor, CalcUse::Always, {0, 1}},
    {29, &MaterialRecord::ListNo, CalcUse::Never, {-kAny, kAny}},
}};

// A typed value must be given, within the same bounds as the record's.
constexpr std::array<MaterialValueRange, TypedMaterialValueCount> kTypedRanges{{
    {1, kModulus},
    {0.1L, kDensity},
    {1, kStress},
    {1, kStress},
}};

// A number of a fault message as a file holds it: the shortest text that reads back as it.
std::string NumberText(long double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, res.ptr);
}

// A bound of a range in plain decimals ("1000000", "0.1").
std::string BoundText(long double x) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string RangeFault(const std::string& name, const std::string& value, const MaterialValueRange& r) {
  return name + " " + value + " nicht in " + BoundText(r.lo) + ".." + BoundText(r.hi);
}

// The value as the line holds it: whole numbers in decimal, reals in the shortest text that reads
// back as the same number.
std::string ValueText(const MaterialRecord& r, const ValueField& f) {
  char buf[40];
  const auto res = std::visit([&](auto member) { return std::to_chars(buf, buf + sizeof buf, r.*member); }, f.member);
  return std::string(buf, res.ptr);
}

// The field's name as the user knows it from the table; the modulus by its symbol.
std::string ValueName(const ValueField& f) { return f.n == 5 ? "E" : MaterialFieldName(f.n); }

}  // namespace

std::string MaterialValuesText(const MaterialRecord& r) {
  std::string out;
  for (const ValueField& f : kValueFields) {
    if (!out.empty()) out += '|';
    out += ValueText(r, f);
  }
  return out;
}

bool ReadMaterialValues(const std::string& values, MaterialRecord& rec) {
  MaterialRecord read = rec;
  std::size_t from = 0;
  for (std::size_t i = 0; i < kValueFields.size(); ++i) {
    const std::size_t bar = values.find('|', from);
    const bool last = i + 1 == kValueFields.size();
    // Exactly one value between bars, none after the last.
    if (last != (bar == std::string::npos)) return false;
    const std::string_view text(values.data() + from, (last ? values.size() : bar) - from);
    from = bar + 1;
    const char* first = text.data();
    const char* end = first + text.size();
    const bool ok = std::visit(
        [&](auto member) {
          auto& value = read.*member;
          const auto res = std::from_chars(first, end, value);
          return !text.empty() && res.ec == std::errc() && res.ptr == end && std::isfinite(static_cast<double>(value));
        },
        kValueFields[i].member);
    if (!ok) return false;
  }
  // Every value now is one the line held.
  read.NoNumberField = 0;
  read.NoNumberText.clear();
  rec = read;
  return true;
}

MaterialValueRange TypedMaterialRange(TypedMaterialValue v) { return kTypedRanges[static_cast<std::size_t>(v)]; }

std::string TypedMaterialValueName(TypedMaterialValue v) {
  switch (v) {
    case TypedMaterialValue::EModulus: return "Elastizit\x84tsmodul";
    case TypedMaterialValue::Density: return "Dichte";
    case TypedMaterialValue::TensileStrength: return "Zugfestigkeit";
    case TypedMaterialValue::PermissibleStress: return "zul. Biegespannung";
  }
  return "";
}

long double TypedMaterialValueOf(const FamilyData& g, TypedMaterialValue v) {
  switch (v) {
    case TypedMaterialValue::EModulus: return g.EModulus;
    case TypedMaterialValue::Density: return g.Density;
    case TypedMaterialValue::TensileStrength: return g.TensileStrength;
    case TypedMaterialValue::PermissibleStress: return g.PermissibleStress;
  }
  return 0;
}

std::string TypedMaterialFault(const FamilyData& g, int* index) {
  for (int i = 0; i < TypedMaterialValueCount; ++i) {
    const auto v = static_cast<TypedMaterialValue>(i);
    const long double x = TypedMaterialValueOf(g, v);
    if (TypedMaterialRange(v).holds(x)) continue;
    if (index) *index = i;
    return RangeFault(TypedMaterialValueName(v), NumberText(x), TypedMaterialRange(v));
  }
  return "";
}

std::string MaterialValuesFault(const MaterialRecord& rec) {
  for (const ValueField& f : kValueFields) {
    const long double x = std::visit([&](auto member) { return static_cast<long double>(rec.*member); }, f.member);
    if (!f.range.holds(x)) return RangeFault("Werkstoffwert " + ValueName(f), ValueText(rec, f), f.range);
  }
  return "";
}

std::string MaterialRecordFault(const MaterialRecord& rec, bool typed) {
  if (rec.NoNumberField != 0) {
    const std::string name = rec.NoNumberField == 5 ? "E" : MaterialFieldName(rec.NoNumberField);
    return "Werkstoffwert " + name + " \"" + EscapeControls(TextBeginning(TrimStr(WinToDos(rec.NoNumberText)), 30)) +
           "\" ist keine Zahl";
  }
  if (std::string fault = MaterialValuesFault(rec); !fault.empty()) return fault;
  // Without them the strength, the stresses or the mass are 0 or no number: the table's record has
  // lost them (an empty field, a field another program rewrote), and nothing sound is calculated.
  for (const ValueField& f : kValueFields) {
    if (!f.needed || (typed && f.use == CalcUse::Untyped)) continue;
    const long double x = std::visit([&](auto member) { return static_cast<long double>(rec.*member); }, f.member);
    if (x == 0) return "Werkstoffwert " + ValueName(f) + " fehlt (0 oder leer)";
  }
  return "";
}

std::string TableMaterialFault(const MaterialRecord& rec, uint32_t n, bool typed) {
  const std::string fault = MaterialRecordFault(rec, typed);
  if (fault.empty()) return "";
  const std::string name = DesignationText(DesignationOf(rec));
  return "Werkstoff " + (name.empty() ? "" : MaterialNameForMessage(name) + " ") + "(Nr. " + IntStr(n) +
         ") der Werkstofftabelle " + kTableName + ": " + fault;
}

std::string MaterialNameForMessage(const std::string& name) {
  constexpr std::size_t kShown = 80;
  return EscapeControls(TextBeginning(name, kShown));
}

std::vector<MaterialValueDifference> CalculationValueDifferences(const MaterialRecord& first,
                                                                 const MaterialRecord& second, bool typed) {
  std::vector<MaterialValueDifference> out;
  for (const ValueField& f : kValueFields) {
    if (f.use == CalcUse::Never || (typed && f.use == CalcUse::Untyped)) continue;
    const std::string a = ValueText(first, f);
    const std::string b = ValueText(second, f);
    if (a != b) out.push_back({ValueName(f), a, b});
  }
  return out;
}

namespace {
MaterialRecord CurrentTableRecord() {
  MaterialTable& table = materialTable();
  MaterialRecord rec;
  for (int n = 1; n <= kMaterialFields; ++n) {
    SetMaterialField(rec, n, table.fieldStr(n));
    if (n == 27 && rec.SigmaFactor == 0) rec.SigmaFactor = 0.7;
  }
  return rec;
}
}  // namespace

bool MaterialCatalog::load() {
  records_.clear();
  designations_.clear();
  programState.ErrorFlag = false;
  MaterialTable& table = materialTable();
  if (!table.open(kTableName) || programState.ErrorFlag) {
    programState.ErrorFlag = true;
    return false;
  }
  const uint32_t count = table.recordCount();
  records_.reserve(count);
  for (uint32_t n = 1; n <= count; ++n) {
    if (!table.gotoRecord(n) || table.recNo() != n) break;
    records_.push_back(CurrentTableRecord());
    designations_.push_back(DesignationOf(records_.back()));
  }
  table.close();
  programState.ErrorFlag = false;
  return true;
}

const MaterialRecord* MaterialCatalog::byNumber(uint32_t n) const {
  return n >= 1 && n <= records_.size() ? &records_[n - 1] : nullptr;
}

uint32_t MaterialCatalog::numberOf(const MaterialDesignation& d) const {
  if (d.empty()) return 0;
  for (std::size_t i = 0; i < designations_.size(); ++i)
    if (designations_[i] == d) return static_cast<uint32_t>(i + 1);
  return 0;
}

std::vector<uint32_t> MaterialCatalog::numbersOf(const MaterialDesignation& d) const {
  std::vector<uint32_t> out;
  if (d.empty()) return out;
  for (std::size_t i = 0; i < designations_.size(); ++i)
    if (designations_[i] == d) out.push_back(static_cast<uint32_t>(i + 1));
  return out;
}

namespace {
// rec, read from record n of the table, becomes g's record unless it holds a value no material has:
// that is told, and g keeps the material it has.
bool TakeTableRecord(FamilyData& g, const MaterialRecord& rec, uint32_t n) {
  if (const std::string fault = TableMaterialFault(rec, n); !fault.empty()) {
    ReportError(fault + " - nicht \x81" "bernommen !");
    programState.ErrorFlag = true;
    return false;
  }
  g.MaterialRec = rec;
  return true;
}
}  // namespace

void LoadMaterialRecord(MaterialRecord& rec) {
  if (programState.ErrorFlag) return;
  rec = CurrentTableRecord();
}

bool LoadMaterialByNumber(FamilyData& g, uint16_t n, bool exact) {
  programState.ErrorFlag = false;
  MaterialTable& table = materialTable();
  if (!table.open(kTableName) || programState.ErrorFlag) {
    programState.ErrorFlag = true;
    // A wait the user stopped is no fault of the table.
    if (!DbfOpenStopped()) AddErrorMsg(kTableError);
    return false;
  }
  bool ok = false;
  // Beyond the last record the table stands on the last one, which is not record n.
  if (table.gotoRecord(n) && !programState.ErrorFlag && (!exact || table.recNo() == n)) {
    MaterialRecord rec;
    LoadMaterialRecord(rec);
    ok = TakeTableRecord(g, rec, table.recNo());
    if (ok) TakeOverMaterial(g);
  }
  table.close();
  return ok;
}

MaterialChoice SelectMaterial(FamilyData& g, uint16_t mode) {
  MaterialTable& table = materialTable();
  programState.ErrorFlag = false;
  if (!table.open(kTableName) || programState.ErrorFlag) {
    programState.ErrorFlag = true;
    // A choice the spring waited for failed; a table only looked at leaves the spring, its
    // messages and its drawing as they were (the table access has told why it cannot be read).
    if (mode == 1) AddErrorMsg(kTableError);
    return MaterialChoice::Failed;
  }
  // Choosing lists the materials by designation.
  if (mode == 1) table.orderBy(1);
  SetPromptHelp(kHelpTopicMaterialTable);
  // The spring's material is the selected row.
  if (mode == 1 && g.MaterialNumber > 0) table.gotoRecord(g.MaterialNumber);
  const bool accepted = BrowseMaterialTable(table, mode, "", "Material") && !programState.ErrorFlag;
  bool taken = accepted;
  if (mode == 1 && accepted) {
    MaterialRecord rec;
    LoadMaterialRecord(rec);
    taken = TakeTableRecord(g, rec, table.recNo());
    if (taken) {
      g.MaterialNumber = static_cast<uint16_t>(table.recNo());
      // The designation chooses the modulus-at-temperature rule: it must be the chosen material's.
      TakeOverMaterial(g);
      // A material chosen from the table is no longer one typed in, whose values would stand.
      if (MaterialTypedIn(g)) g.MaterialSource = 0;
    }
  }
  table.close();
  if (taken) return MaterialChoice::Chosen;
  programState.ErrorFlag = true;
  return accepted ? MaterialChoice::Failed : MaterialChoice::Cancelled;
}

bool OpenMaterialTableIndexed() {
  MaterialTable& table = materialTable();
  programState.ErrorFlag = false;
  if (!table.open(kTableName) || programState.ErrorFlag) {
    programState.ErrorFlag = true;
    // A wait the user stopped is no fault of the table.
    if (!DbfOpenStopped()) AddErrorMsg(kTableError);
    return false;
  }
  table.orderBy(27);
  return true;
}

void TakeOverMaterial(FamilyData& g) {
  g.MaterialText = g.MaterialRec.Text1;
  g.EModulus = g.MaterialRec.EModInt;
  g.Density = g.MaterialRec.Rho;
}

bool MaterialTypedIn(const FamilyData& g) { return g.MaterialSource == 2; }

std::vector<std::string> MaterialNameTexts(const FamilyData& g) {
  if (MaterialTypedIn(g)) return {g.MaterialText};
  const MaterialRecord& r = g.MaterialRec;
  return {r.Text1, r.Text2, r.Text3, r.Text4};
}

void MaterialValuesAtT(FamilyData& g) {
  // A material typed in ("andere") keeps its own values while that choice stands.
  if (MaterialTypedIn(g)) return;
  MaterialRecord& r = g.MaterialRec;
  g.TensileStrength = RmOfThickness(r, g.BandThickness);
  if (r.SigmaFactor == 0) r.SigmaFactor = 0.75;
  g.PermissibleStress = g.TensileStrength * r.SigmaFactor;
  g.EModulus = r.EModInt;
  g.Density = r.Rho;
}

long double RmOfThickness(const MaterialRecord& r, long double t) {
  if (std::isnan(t) || std::isinf(t)) {
    AddErrorMsg("Fatal  : t invalid !");
    return 0.1L;
  }
  if (t <= 0) {
    AddErrorMsg("Fatal  : t <= 0 !");
    return 0.1L;
  }
  if (r.DR0 == 0) {
    AddErrorMsg("Fatal  : DR0 = 0 !");
    return 0.1L;
  }
  long double rm = r.Rm0 - r.RmSlope * SafeLog10(t / r.DR0);
  if (r.RmMax > 1 && rm > r.RmMax) rm = r.RmMax;
  return rm;
}

long double EModulusAtTemp(const std::string& text, long double e, long double theta) {
  if (Contains(text, "10270-3") || Contains(text, "12166")) return e * (1 - (theta - 20) * 0.0004L);
  if (Contains(text, "10270-1") || Contains(text, "10270-2") || Contains(text, "10089"))
    return e * (1 - (theta - 20) * 0.00025L);
  return e * (3620 - theta) / 3600;
}

void GoodmanEvaluation(FamilyData& g, long double t, long double s1, long double s2, long double& sO,
                       long double& sH0, long double& m, long double& x, long double& sHz, std::string& label) {
  const MaterialRecord& r = g.MaterialRec;
  const bool dynamic = g.LoadType == 2;
  const long double sh = s2 - s1;
  label.clear();
  sO = 0;
  sH0 = 0;
  m = 0;
  sHz = 0;
  if (!std::isfinite(t) || !std::isfinite(s1) || !std::isfinite(s2)) {
    // Nothing sound can be said about a load cycle that is no number.
    AddErrorMsg("Fatal  : sigma invalid !");
    programState.FatalError = true;
    return;
  }

  if (r.GoodmanT0 > 0) {
    label = TrimStr(r.Text1) + " (" + TrimStr(r.Text3) + ")";
    const long double l = SafeLog10(t / r.GoodmanT0);
    const bool approx = !desktopSettings.HideWarnings && dynamic;
    if (g.ShotPeened == 'N') {
      if (r.SigO != 0 && r.SigH0 != 0) {
        sO = r.SigO - r.SigOSlope * l;
        sH0 = r.SigH0 - r.SigH0Slope * l;
        m = r.GoodmanSlope;
      } else {
        // Only the shot-peened values are known: unpeened strip endures less at zero lower stress.
        sO = r.SigOShot - r.SigOSlopeShot * l;
        sH0 = r.SigH0Shot / 1.2L - r.SigH0SlopeShot * l;
        m = r.GoodmanSlopeShot;
        if (approx) AddErrorMsg("Warnung: approx.Goodman");
      }
      label += " nicht kugelgestrahlt";
    } else {
      if (r.SigOShot != 0 && r.SigH0Shot != 0) {
        sO = r.SigOShot - r.SigOSlopeShot * l;
        sH0 = r.SigH0Shot - r.SigH0SlopeShot * l;
        m = r.GoodmanSlopeShot;
      } else {
        sO = r.SigO - r.SigOSlope * l;
        sH0 = r.SigH0 * 1.2L - r.SigH0Slope * l;
        m = r.GoodmanSlope;
        if (approx) AddErrorMsg("Warnung: approx.Goodman");
      }
      label += " kugelgestrahlt";
    }
  }

  const bool noData = sO == 0 && sH0 == 0 && m == 0;
  if (noData) {
    sHz = 0;
  } else if (m == 0) {
    AddErrorMsg("Fehler : yeb9wst Goodman");
    sHz = 0;
    return;
  } else {
    // Lower stress at which the Goodman line sH0 + m * s1 reaches the upper-stress limit.
    x = (sO - sH0) / m;
    sHz = x > s1 ? sH0 + m * s1 - s1 : sO - s1;
  }

  if (s2 == 0) {
    AddErrorMsg("Fehler : sigma2=0 !");
    programState.FatalError = true;
    return;
  }
  if (sh == 0) {
    AddErrorMsg("Fehler : sigmah=0 !");
    programState.FatalError = true;
    return;
  }
  g.FatigueSafetyFactor = sHz / sh;

  if (dynamic) {
    if (s2 < 0 || s1 < 0 || sH0 == 0) {
      g.CyclesToFracture = 0;
    } else if (sH0 > 0) {
      // 10^7 where the stroke stress equals the permissible one, a decade less per quarter of sH0 above.
      g.CyclesToFracture = Pow("Load cycles", 10, 11 - 4 * (sH0 + s2 - sHz - s1) / sH0);
    }
  } else {
    g.CyclesToFracture = 0;
  }

  if (sO > 0 && s2 > sO && dynamic) AddErrorMsg("Fehler : sigma2 > sigmao !");
  if (noData && dynamic && !desktopSettings.HideWarnings) AddErrorMsg("Warnung: kein Goodman-Diagramm");
}

void EvaluateFatigue(FamilyData& g, long double t, long double s1, long double s2) {
  const double factor = g.MaterialRec.SigmaFactor;
  // The material's Goodman values hold for stresses at 0.56 Rm; the working stresses are scaled to it.
  const long double k = factor == 0 ? 0.8L : 0.56L / factor;
  long double sO = 0, sH0 = 0, m = 0, x = 0, sHz = 0;
  std::string label;
  GoodmanEvaluation(g, t, k * s1, k * s2, sO, sH0, m, x, sHz, label);
  g.UpperStressLimit = sO / k;
  // What the Goodman diagram shows, so that a report never shows the fatigue life of another spring.
  g.PermissibleStrokeStress = sHz / k;
}

}  // namespace qorva
