// A program that ends with the table-access layer's table and its order index still open, linked
// as the program is (the layer before the engine): its statics go in that order at exit.
// Usage: xbase_exit_probe <table folder> <work folder> <table>
#include "foundation/programstate.h"
#include "platform/sysname.h"
#include "xbase/access/tableaccess.h"

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  // The command line names the folders as the system does; the program holds its own names.
  if (!qorva::DosNameFromSys(argv[1], qorva::programState.DbfDir) ||
      !qorva::DosNameFromSys(argv[2], qorva::programState.TempDir))
    return 4;
  qorva::DbfOpenTable(argv[3]);
  qorva::DbfIndexOnTemp("NAME", "order");
  return qorva::programState.ErrorFlag ? 3 : 0;
}
