// qorva_mkprintout: writes the print-preset table printout.dbf with the presets the program ships.
//   qorva_mkprintout <table.dbf>
// The same presets always give the same bytes, so the shipped table can be checked against a rebuild.
#include <cstdio>
#include <string>

#include "platform/sysname.h"
#include "shell/printpreset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: qorva_mkprintout <table.dbf>\n", stderr);
    return 2;
  }
  std::string error;
  // The engine takes names in the program's code page; the command line hands the system's.
  std::string table;
  if (!qorva::DosNameFromSys(argv[1], table)) {
    std::fprintf(stderr, "%s: the name has a character the program's code page lacks\n", argv[1]);
    return 1;
  }
  if (!qorva::WritePrintPresetTable(table, &error)) {
    std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
