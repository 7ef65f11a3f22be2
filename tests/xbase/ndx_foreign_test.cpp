#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "tests/support/testsupport.h"
#include "tests/xbase/memo_support_test.h"
#include "tests/xbase/ndx_support_test.h"

namespace qorva {
namespace {

using xbtest::AppendRow;
using xbtest::CreateTable;

// Indexes written by other programs in the dBase III layout: the anchor has no key-type letter at
// byte 9 (the word at 16 says text or number), no stamp, and is padded with blanks after the key
// expression. Node entries are child, record and key, as in the engine's own files.
struct ForeignKey {
  std::string bytes;  // as the index holds it
  uint32_t record;
};

void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v);
  s[at + 1] = static_cast<char>(v >> 8);
}

std::string NumberKey(double v) {
  std::string k(8, '\0');
  std::memcpy(k.data(), &v, 8);
  return k;
}

// The Julian day number of a date, as dBase III keys a date.
double JulianDay(int y, int m, int d) {
  const int a = (14 - m) / 12, yy = y + 4800 - a, mm = m + 12 * a - 3;
  return d + (153 * mm + 2) / 5 + 365 * yy + yy / 4 - yy / 100 + yy / 400 - 32045;
}

// A whole index file: keys sorted by the caller's order, `perLeaf` keys a leaf, one root above.
std::string ForeignIndex(const std::string& expr, uint16_t keyLen, bool numeric, std::vector<ForeignKey> keys,
                         size_t perLeaf, uint16_t entrySize, uint16_t keysPerNode) {
  std::vector<std::string> nodes;
  std::vector<std::string> lastKeys;
  for (size_t i = 0; i < keys.size(); i += perLeaf) {
    std::string leaf(512, '\0');
    const size_t n = std::min(perLeaf, keys.size() - i);
    Put32(leaf, 0, static_cast<uint32_t>(n));
    for (size_t j = 0; j < n; ++j) {
      const size_t at = 4 + j * entrySize;
      Put32(leaf, at + 4, keys[i + j].record);
      leaf.replace(at + 8, keyLen, keys[i + j].bytes);
    }
    nodes.push_back(leaf);
    lastKeys.push_back(keys[i + n - 1].bytes);
  }
  std::string root(512, '\0');
  Put32(root, 0, static_cast<uint32_t>(nodes.size() - 1));
  for (size_t j = 0; j < nodes.size(); ++j) {
    const size_t at = 4 + j * entrySize;
    Put32(root, at, static_cast<uint32_t>(j + 1));
    if (j + 1 < nodes.size()) root.replace(at + 8, keyLen, lastKeys[j]);
  }
  nodes.push_back(root);
  std::string anchor(512, ' ');
  Put32(anchor, 0, static_cast<uint32_t>(nodes.size()));      // the root: the last node
  Put32(anchor, 4, static_cast<uint32_t>(nodes.size() + 1));  // blocks in the file
  Put32(anchor, 8, 0);
  Put16(anchor, 12, keyLen);
  Put16(anchor, 14, keysPerNode);
  Put16(anchor, 16, numeric ? 1 : 0);
  Put16(anchor, 18, entrySize);
  Put32(anchor, 20, 0);
  anchor.replace(24, expr.size(), expr);
  anchor[24 + expr.size()] = '\0';
  std::string file = anchor;
  for (const std::string& n : nodes) file += n;
  return file;
}

class ForeignIndexes : public xbtest::IndexTest {
 protected:
  void SetUp() override {
    IndexTest::SetUp();
    table_ = CreateTable(dir_ / "people.dbf", {{"NAME", 'C', 10, 0}, {"QTY", 'N', 6, 0}, {"DAY", 'D', 8, 0}});
    Use(table_, " EXCLUSIVE");
    for (const Row& r : rows_) AppendRow({r.name, int64_t{r.qty}, r.date});
    CloseArea();
  }
  struct Row {
    std::string name;
    int qty;
    std::string date;  // MM/DD/YYYY
    int y, m, d;
  };
  // Records in the order of a key, as the other program sorted them.
  std::vector<ForeignKey> Sorted(const std::function<std::string(const Row&)>& key,
                                 const std::function<bool(const Row&, const Row&)>& less) const {
    std::vector<uint32_t> order(rows_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return less(rows_[a], rows_[b]); });
    std::vector<ForeignKey> keys;
    for (uint32_t i : order) keys.push_back({key(rows_[i]), i + 1});
    return keys;
  }
  static std::vector<int32_t> Records(const std::vector<ForeignKey>& keys) {
    std::vector<int32_t> r;
    for (const ForeignKey& k : keys) r.push_back(static_cast<int32_t>(k.record));
    return r;
  }
  static std::vector<int32_t> Walk() {
    std::vector<int32_t> recs;
    GoTop();
    while (!dEOF() && recs.size() < 100) {
      recs.push_back(RecNo());
      SKIP(1);
    }
    return recs;
  }
  // Opens the table and the index in one of the three modes.
  bool Open(const std::string& mode, const std::string& index) {
    if (mode == "read-only") workAreas.OpenModeOverride = XbModeReadOnlyDenyNone;
    Select(1);
    USE(table_ + (mode == "exclusive" ? " EXCLUSIVE" : ""));
    bool ok = false;
    try {
      ok = engineState.XbErrorCode == 0 && Set_Index_To(index, 1);
    } catch (const std::exception&) {
      ok = false;  // a refused index raises the engine's error (reporting is off); the code stays
    }
    workAreas.OpenModeOverride = 0xFFFF;
    return ok;
  }

  std::string table_;
  // Names whose byte order differs from the engine's collation (capitals before small letters).
  const std::vector<Row> rows_ = {
      {"adam", 40, "03/15/2021", 2021, 3, 15},  {"Zorn", -7, "12/31/1999", 1999, 12, 31},
      {"Berg", 12, "01/01/2000", 2000, 1, 1},   {"maier", 0, "07/04/1976", 1976, 7, 4},
      {"Maier", 3, "02/29/2024", 2024, 2, 29},  {"Ober", 1000, "10/10/2010", 2010, 10, 10},
      {"Ecke", -300, "06/01/1950", 1950, 6, 1}, {"kurz", 5, "11/11/2011", 2011, 11, 11},
      {"Anger", 77, "05/05/2005", 2005, 5, 5}};
};

// Text, number and date indexes of the dBase III layout open read-only, shared and exclusive,
// are walked in their own order and searched in their own key form, and the open leaves every
// byte of the file as it was.
TEST_F(ForeignIndexes, DBaseThreeIndexesOpenWalkAndSeekUnchanged) {
  struct Case {
    const char* what;
    std::string expr;
    std::vector<ForeignKey> keys;
    bool numeric;
    uint16_t keyLen;
    std::string find;     // a key text to find
    int32_t findRecord;   // the record it finds
    std::string missing;  // a text whose key the index does not hold in this form
  };
  const std::vector<Case> cases = {
      {"text", "NAME", Sorted([](const Row& r) { return XbPadRight(r.name, 10); },
                              [](const Row& a, const Row& b) { return XbPadRight(a.name, 10) < XbPadRight(b.name, 10); }),
       false, 10, "Zorn", 2, "ZORN"},
      {"number", "QTY", Sorted([](const Row& r) { return NumberKey(r.qty); }, [](const Row& a, const Row& b) { return a.qty < b.qty; }),
       true, 8, "-300", 7, "-301"},
      {"date", "DAY",
       Sorted([](const Row& r) { return NumberKey(JulianDay(r.y, r.m, r.d)); },
              [](const Row& a, const Row& b) { return JulianDay(a.y, a.m, a.d) < JulianDay(b.y, b.m, b.d); }),
       true, 8, "02/29/2024", 5, "02/28/2024"},
  };
  for (const Case& c : cases) {
    const std::string index = Path(std::string(c.what) + ".ndx");
    const std::string bytes = ForeignIndex(c.expr, c.keyLen, c.numeric, c.keys, 4, c.numeric ? 16 : 20, c.numeric ? 31 : 25);
    test::writeFile(SysPath(index), bytes);
    for (const std::string mode : {"read-only", "shared", "exclusive"}) {
      SCOPED_TRACE(std::string(c.what) + ", " + mode);
      ASSERT_TRUE(Open(mode, index)) << XbErrorMessage() << " " << XbTakeErrorContext();
      EXPECT_EQ(Walk(), Records(c.keys));
      Find(c.find);
      EXPECT_TRUE(ndxEngine.IndexFound);
      EXPECT_EQ(RecNo(), c.findRecord);
      Find(c.missing);
      EXPECT_FALSE(ndxEngine.IndexFound);
      CloseIndexes();
      CloseArea();
      EXPECT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
      EXPECT_TRUE(FileBytes(index) == bytes) << "the open changed the index";
    }
  }
}

// A record appended through another writer's index goes in at its place; the anchor keeps the
// other writer's form (no key-type letter, its padding), so that writer reads it on.
TEST_F(ForeignIndexes, AnAppendKeepsTheOtherWritersForm) {
  const auto keys = Sorted([](const Row& r) { return XbPadRight(r.name, 10); },
                           [](const Row& a, const Row& b) { return XbPadRight(a.name, 10) < XbPadRight(b.name, 10); });
  const std::string index = Path("names.ndx");
  test::writeFile(SysPath(index), ForeignIndex("NAME", 10, false, keys, 4, 20, 25));
  ASSERT_TRUE(Open("exclusive", index)) << XbErrorMessage() << " " << XbTakeErrorContext();
  AppendRow({std::string("Carl"), int64_t{1}, std::string("01/02/2003")});
  CloseIndexes();
  CloseArea();
  ASSERT_EQ(engineState.XbErrorCode, 0) << XbErrorMessage();
  const std::string after = FileBytes(index);
  EXPECT_EQ(after[9], '\0');
  EXPECT_EQ(after.substr(24, 5), std::string("NAME\0", 5));
  EXPECT_EQ(after.substr(500, 12), std::string(12, ' '));
  ASSERT_TRUE(Open("read-only", index)) << XbErrorMessage() << " " << XbTakeErrorContext();
  std::vector<int32_t> expected = Records(keys);
  // "Carl" sorts after "Berg" and before "Ecke" in byte order.
  expected.insert(std::find(expected.begin(), expected.end(), 7), 10);
  EXPECT_EQ(Walk(), expected);
  CloseIndexes();
  CloseArea();
  // Perl's XBase::Index, which knows the dBase III layout, reads the same order.
  const auto r = test::runCommand("perl " + xbtest::ShellQuote(std::string(QORVA_SOURCE_DIR) + "/tools/xbase/ndxdump.pl") +
                                  " char " + xbtest::ShellQuote(SysName(index)));
  ASSERT_EQ(r.exitCode, 0) << "libdbd-xbase-perl is needed: " << r.output;
  std::vector<int32_t> perl;
  std::istringstream in(r.output);
  std::string tag, key;
  int32_t record = 0;
  while (in >> tag >> key >> record)
    if (tag == "K") perl.push_back(record);
  EXPECT_EQ(perl, expected);
}

// An index in a form the engine cannot use is refused as such, never as a damaged one.
TEST_F(ForeignIndexes, AFormTheEngineDoesNotReadIsSaidSo) {
  const auto keys = Sorted([](const Row& r) { return XbPadRight(r.name, 10); },
                           [](const Row& a, const Row& b) { return XbPadRight(a.name, 10) < XbPadRight(b.name, 10); });
  const std::string good = ForeignIndex("NAME", 10, false, keys, 4, 20, 25);
  struct Case {
    const char* what;
    size_t at;
    uint16_t value;
  } cases[] = {{"key type word 2", 16, 2}, {"entry smaller than its key", 18, 12}, {"nodes too full", 14, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = good;
    Put16(bytes, c.at, c.value);
    const std::string index = Path("odd.ndx");
    test::writeFile(SysPath(index), bytes);
    EXPECT_FALSE(Open("shared", index));
    EXPECT_EQ(engineState.XbErrorCode, 223);
    const std::string context = XbTakeErrorContext();
    EXPECT_NE(context.find("in einer Form geschrieben, die dieses Programm nicht liest"), std::string::npos) << context;
    EXPECT_EQ(context.find("besch\xE4" "digt"), std::string::npos) << context;
    CloseArea();
    EXPECT_TRUE(FileBytes(index) == bytes);
  }
}

}  // namespace
}  // namespace qorva
