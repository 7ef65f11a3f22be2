/*
 * Compiles a dBase expression text into postfix code inside a TExprControlBlock, and keeps each
 * compiled block alive in expressionParser.LiveBlocks until FreeExpr. Compiler scans and parses in
 * one pass. scan() turns characters into tokens, binary() climbs binding levels 1 to 8, and
 * prefixed(), operand() and call() handle the rest; every step type-checks, emits nodes and tracks
 * the work-stack height. FinishBlock then fixes the literal pointers and sizes the work stack, the
 * pool and the result slot. Failures travel as CompileError up to AssignExpr, which reports them
 * with an excerpt and drops the block.
 */
#include "xbase/expressionparser.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/codepage.h"
#include "xbase/workareas.h"
#include "xbase/enginestate.h"
#include "xbase/expressionevaluator.h"
#include "xbase/keyutil.h"

namespace qorva {

// The one registry of live blocks; FreeExpr and GetExprText act only on pointers found in it.
ExpressionParser expressionParser;

namespace {

// Tokens besides the opcodes and type tokens.
enum Token : int32_t {
  // A single-character operator or punctuation mark is its own token, its character code. These
  // values lie apart from that range, the function tokens, the type tokens and the opcodes, so one
  // int32_t can carry any of them.
  TokEnd = 0,
  TokUnknown = 336,  // a word that is no field and no keyword
  TokFalse = 337,
  TokTrue = 338,
  TokNot = 339,
  TokOr = 340,
  TokAnd = 341,
  TokNotEqual = 342,   // "#" and "<>"
  TokLessEqual = 343,
  TokGreaterEqual = 344,
  TokExactEqual = 345,  // "=="
  TokContains = 346,    // "$"
  TokBad = 400,         // a character no rule accepts (NUL, an overlong literal)
};

// Deepest nesting that enter() allows before it throws Parser_stack_overflow.
constexpr int32_t ParserStackSize = 150;
// A longer string literal scans as TokBad and so ends in a syntax error.
constexpr size_t MaxLiteralLen = 255;
// What read() gives past the end of the text; scan() turns it into TokEnd.
constexpr int32_t EndMark = -1;
// Engine error code for every failed compilation, set through XbSetError in ExprError.
constexpr int32_t ErrorCode = 351;

// One spelling the scanner accepts for a word, with the token that spelling yields.
struct Keyword {
  const char* word;
  int32_t token;
  uint16_t reserve;  // work-pool bytes the function's result may need beyond its arguments
};

// Abbreviations to four letters are entries of their own; nothing else is known.
constexpr Keyword KeywordTable[] = {
    {"ABS", FnAbs, 0},        {"ASC", FnAsc, 0},         {"AT", FnAt, 0},           {"CDOW", FnCdow, 15},
    {"CHR", FnChr, 2},        {"CMON", FnCmonth, 15},    {"CMONT", FnCmonth, 15},   {"CMONTH", FnCmonth, 15},
    {"CTOD", FnCtod, 0},      {"DATE", FnDate, 0},       {"DAY", FnDay, 0},         {"DELE", FnDeleted, 0},
    {"DELET", FnDeleted, 0},  {"DELETE", FnDeleted, 0},  {"DELETED", FnDeleted, 0}, {"DOW", FnDow, 0},
    {"DTOC", FnDtoc, 11},     {"DTOS", FnDtos, 9},       {"IIF", FnIif, 256},       {"INT", FnInt, 0},
    {"LEFT", FnLeft, 0},      {"LEN", FnLen, 0},         {"LOWE", FnLower, 0},      {"LOWER", FnLower, 0},
    {"LTRI", FnLtrim, 0},     {"LTRIM", FnLtrim, 0},     {"MAX", FnMax, 0},         {"MIN", FnMin, 0},
    {"MOD", FnMod, 0},        {"MONT", FnMonth, 0},      {"MONTH", FnMonth, 0},     {"RECN", FnRecno, 0},
    {"RECNO", FnRecno, 0},    {"REPL", FnReplicate, 256}, {"REPLI", FnReplicate, 256},
    {"REPLIC", FnReplicate, 256}, {"REPLICA", FnReplicate, 256}, {"REPLICAT", FnReplicate, 256},
    {"REPLICATE", FnReplicate, 256}, {"RIGH", FnRight, 0}, {"RIGHT", FnRight, 0},   {"ROUN", FnRound, 0},
    {"ROUND", FnRound, 0},    {"RTRI", FnRtrim, 0},      {"RTRIM", FnRtrim, 0},     {"SOUN", FnSoundex, 15},
    {"SOUND", FnSoundex, 15}, {"SOUNDE", FnSoundex, 15}, {"SOUNDEX", FnSoundex, 15}, {"SPAC", FnSpace, 256},
    {"SPACE", FnSpace, 256},  {"STR", FnStr, 256},       {"STUF", FnStuff, 0},      {"STUFF", FnStuff, 0},
    {"SUBS", FnSubstr, 0},    {"SUBST", FnSubstr, 0},    {"SUBSTR", FnSubstr, 0},   {"TRIM", FnTrim, 0},
    {"UPPE", FnUpper, 0},     {"UPPER", FnUpper, 0},     {"VAL", FnVal, 0},         {"YEAR", FnYear, 0},
    {".F.", TokFalse, 0},     {".T.", TokTrue, 0},       {".NOT.", TokNot, 0},      {".OR.", TokOr, 0},
    {".AND.", TokAnd, 0},     {"$EOT$", TokUnknown, 0},
};

// Argument types per function: "X" is N or D, the same for both arguments.
struct Function {
  int32_t token;
  const char* name;
  // One letter per argument, in order. Its length is the most arguments call() accepts and minArgs
  // the fewest, so STR takes one to three.
  const char* args;
  uint8_t minArgs;
  char result;  // 'X': the arguments' type
};

// Typing of each callable token: the keyword table maps spellings to these tokens, and call()
// checks arguments and result against this table.
constexpr Function Functions[] = {
    {FnAbs, "ABS", "N", 1, 'N'},        {FnAsc, "ASC", "C", 1, 'N'},          {FnAt, "AT", "CC", 2, 'N'},
    {FnCdow, "CDOW", "D", 1, 'C'},      {FnChr, "CHR", "N", 1, 'C'},          {FnCmonth, "CMONTH", "D", 1, 'C'},
    {FnCtod, "CTOD", "C", 1, 'D'},      {FnDate, "DATE", "", 0, 'D'},         {FnDay, "DAY", "D", 1, 'N'},
    {FnDeleted, "DELETED", "", 0, 'L'}, {FnDow, "DOW", "D", 1, 'N'},          {FnDtoc, "DTOC", "D", 1, 'C'},
    {FnDtos, "DTOS", "D", 1, 'C'},      {FnIif, "IIF", "LCC", 3, 'C'},        {FnInt, "INT", "N", 1, 'N'},
    {FnLeft, "LEFT", "CN", 2, 'C'},     {FnLen, "LEN", "C", 1, 'N'},          {FnLower, "LOWER", "C", 1, 'C'},
    {FnLtrim, "LTRIM", "C", 1, 'C'},    {FnMax, "MAX", "XX", 2, 'X'},         {FnMin, "MIN", "XX", 2, 'X'},
    {FnMod, "MOD", "NN", 2, 'N'},       {FnMonth, "MONTH", "D", 1, 'N'},      {FnRecno, "RECNO", "", 0, 'N'},
    {FnReplicate, "REPLICATE", "CN", 2, 'C'}, {FnRight, "RIGHT", "CN", 2, 'C'}, {FnRound, "ROUND", "NN", 2, 'N'},
    {FnRtrim, "RTRIM", "C", 1, 'C'},    {FnSoundex, "SOUNDEX", "C", 1, 'C'},  {FnSpace, "SPACE", "N", 1, 'C'},
    {FnStr, "STR", "NNN", 1, 'C'},      {FnStuff, "STUFF", "CNNC", 4, 'C'},   {FnSubstr, "SUBSTR", "CNN", 3, 'C'},
    {FnTrim, "TRIM", "C", 1, 'C'},      {FnUpper, "UPPER", "C", 1, 'C'},      {FnVal, "VAL", "C", 1, 'N'},
    {FnYear, "YEAR", "D", 1, 'N'},
};

// Linear search; nullptr tells operand() that the token is no function, and the parse then ends in
// a syntax error.
const Function* FunctionOf(int32_t token) {
  for (const Function& f : Functions)
    if (f.token == token) return &f;
  return nullptr;
}

// Any letter but C, N, L and D gives the memo token.
uint32_t TypeToken(char type) {
  switch (type) {
    case 'C': return TypeTokC;
    case 'N': return TypeTokN;
    case 'L': return TypeTokL;
    case 'D': return TypeTokD;
    default: return TypeTokM;
  }
}

// Binding level of a binary operator token, 0 for none.
int32_t LevelOf(int32_t tok) {
  switch (tok) {
    case TokOr: return 1;
    case TokAnd: return 2;
    case '=':
    case TokNotEqual: return 3;
    case TokExactEqual:
    case TokContains: return 4;
    case '<':
    case '>':
    case TokLessEqual:
    case TokGreaterEqual: return 5;
    case '+':
    case '-': return 6;
    case '*':
    case '/': return 7;
    case '^': return 8;
    // Anything else, such as ')', ',' or TokEnd, ends the loop in binary().
    default: return 0;
  }
}
// Level at which binary() stops climbing and hands over to prefixed(). It lies one above the
// highest binary level, so a sign or .NOT. binds tighter than any binary operator: -2^2 is (-2)^2,
// and .NOT. A = B compares .NOT. A with B.
constexpr int32_t PrefixLevel = 9;

// Thrown by the compiler for every failure; AssignExpr catches it and turns the message into the
// engine report.
struct CompileError {
  std::string message;
};

// Characters above 127 count as letters when XbIsCharAlpha says so, so names may hold the code
// page's letters.
bool IsLetter(int32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && XbIsCharAlpha(static_cast<char>(c))); }
bool IsDigit(int32_t c) { return c >= '0' && c <= '9'; }

// One use per text. Scanner and parser share pos_, the lookahead tok_ and its payload, and they
// write straight into the block they were given.
class Compiler {
 public:
  // Keeps references only, so text and block must outlive the compiler, as they do in AssignExpr.
  Compiler(const std::string& text, TExprControlBlock& block) : text_(text), b_(block) {}

  // Primes the lookahead, parses one expression and requires the whole text to be used up;
  // trailing text such as a surplus ')' is a syntax error. The closing OpEnd node ends the code
  // list.
  void run() {
    advance();
    const char type = expression();
    if (tok_ != TokEnd) syntaxError();
    TExprNode end;
    end.Op = OpEnd;
    b_.Code.push_back(end);
    b_.ResultType = type;
  }

  // Read position minus one: the last character read.
  int64_t errorPos() const { return static_cast<int64_t>(pos_) - 1; }
  // These three feed FinishBlock; they describe the last token scanned, not the whole expression.
  int32_t lastFieldLen() const { return lastFieldLen_; }
  int32_t lastDecimals() const { return lastDecimals_; }
  int32_t maxStack() const { return maxStack_; }

 private:
  // ---- Scanner --------------------------------------------------------------------------------

  int32_t read(bool upper = true) {
    // pos_ advances even past the end, so each read, EndMark included, is undone by exactly one
    // unread().
    const size_t p = pos_++;
    if (p >= text_.size()) return EndMark;
    auto c = static_cast<unsigned char>(text_[p]);
    // Only ASCII lower case is folded; string literals are read with upper off and keep their
    // case.
    if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 32);
    return c;
  }
  void unread() {
    if (pos_ > 0) --pos_;
  }

  // Marks the last token as no field, with no width and two decimals. Any number, string or
  // keyword scanned after a field overrides that field's width.
  void setNoField() {
    lastFieldLen_ = 0;
    lastDecimals_ = 2;
  }

  // Two-character operators get tokens of their own, other characters stand for themselves, and a
  // NUL gives TokBad.
  int32_t scan() {
    int32_t c;
    do c = read();
    while (c == ' ' || c == '\t');
    if (c == EndMark) return TokEnd;
    if (IsDigit(c)) return scanNumber(c);
    if (c == '"' || c == '\'') return scanString(c);
    switch (c) {
      case '=': {
        if (read() == '=') return TokExactEqual;
        unread();
        return '=';
      }
      case '*': {
        // '**' gives the same token as '^', the power operator.
        if (read() == '*') return '^';
        unread();
        return '*';
      }
      case '#': return TokNotEqual;
      case '$': return TokContains;
      case '>': {
        if (read() == '=') return TokGreaterEqual;
        unread();
        return '>';
      }
      case '<': {
        const int32_t n = read();
        if (n == '=') return TokLessEqual;
        // '<>' gives the same token as '#'.
        if (n == '>') return TokNotEqual;
        unread();
        return '<';
      }
      default: break;
    }
    // A leading '.' starts a word, so .T., .F., .AND., .OR. and .NOT. are found in the keyword
    // table.
    if (IsLetter(c) || c == '.' || c == '_') return scanWord(c);
    return c == 0 ? TokBad : c;
  }

  // Collects digits, at most one '.' and the letter E (already upper-cased), and passes the text
  // to ExprTextToNumber. The first character that fits none of these is put back.
  int32_t scanNumber(int32_t c) {
    std::string digits(1, static_cast<char>(c));
    bool point = false;
    for (;;) {
      c = read();
      if (IsDigit(c) || c == 'E' || (c == '.' && !point)) {
        point = point || c == '.';
        digits += static_cast<char>(c);
        continue;
      }
      unread();
      break;
    }
    tokNum_ = ExprTextToNumber(digits);
    setNoField();
    return TypeTokN;
  }

  // Reads up to the next quote of the same kind, without case folding, so the other kind may
  // appear inside: 'a"b' holds three characters.
  int32_t scanString(int32_t quote) {
    std::string literal;
    for (;;) {
      const int32_t c = read(false);
      if (c == EndMark) return TokEnd;  // no closing quote: the text ends here
      if (c == quote) break;
      if (c == 0) return TokBad;
      literal += static_cast<char>(c);
    }
    // Checked only after the closing quote is read, so a literal of 256 characters gives TokBad.
    if (literal.size() > MaxLiteralLen) return TokBad;
    // Each literal reserves its characters plus a terminator in the work pool. Only its index goes
    // with the token, as the Literals vector may still grow.
    b_.PoolNeed += static_cast<uint32_t>(literal.size()) + 1;
    tokLiteral_ = b_.Literals.size();
    b_.Literals.push_back(std::move(literal));
    setNoField();
    return TypeTokC;
  }

  // A word runs over letters, digits, '.' and '_', so a name written directly against .AND. reads
  // as one word. NAME->FIELD is joined as NAME.FIELD, with aliased set.
  int32_t scanWord(int32_t c) {
    std::string word(1, static_cast<char>(c));
    bool aliased = false;
    for (;;) {
      c = read();
      if (IsLetter(c) || IsDigit(c) || c == '.' || c == '_') {
        word += static_cast<char>(c);
        continue;
      }
      // A '-' not followed by '>' is a minus: this unread returns the character after it, and the
      // one below returns the '-'.
      if (c == '-') {
        if (read() == '>') {
          aliased = true;
          word += '.';
          for (;;) {
            c = read();
            // After the arrow only letters, digits and '_' continue, so a '.' ends the field name.
            if (IsLetter(c) || IsDigit(c) || c == '_') {
              word += static_cast<char>(c);
              continue;
            }
            unread();
            break;
          }
          break;
        }
        unread();
      }
      unread();
      break;
    }
    // A field wins over a keyword unless an opening parenthesis follows, so a field named like a
    // function still reads as the field where no call is written.
    const int32_t field = lookupField(word, aliased);
    if (field != 0) {
      int32_t n;
      do n = read();
      while (n == ' ' || n == '\t');
      // The blanks stay consumed; only the character after them goes back, and scan() skips blanks
      // again anyway.
      unread();
      if (n != '(') return field;
    }
    setNoField();
    // Exact match, so only the spellings listed in the table are known. A hit adds its reserve to
    // PoolNeed.
    for (const Keyword& k : KeywordTable) {
      if (word == k.word) {
        b_.PoolNeed += k.reserve;
        return k.token;
      }
    }
    // operand() rejects this token as a syntax error.
    return TokUnknown;
  }

  // The field token for word, 0 when it names no field.
  int32_t lookupField(const std::string& word, bool aliased) {
    TDbfControlBlock* cb = nullptr;
    uint8_t area = 0;
    std::string name = word, alias;
    // The alias ends at the '.' that scanWord put in place of '->'. Areas 1 to 32 are searched,
    // and the first area with that alias is taken.
    if (aliased) {
      const size_t dot = word.find('.');
      alias = word.substr(0, dot);
      name = word.substr(dot + 1);
      for (uint8_t a = 1; a <= 32 && !cb; ++a) {
        TDbfControlBlock* candidate = AreaBlock(a);
        if (candidate && candidate->Alias == alias) {
          cb = candidate;
          area = a;
        }
      }
    } else {
      cb = CurrentBlock();
    }
    // No current table, or no area with that alias: the word is no field.
    if (!cb) return 0;
    uint8_t n = 0;
    // Field entries are numbered from 1, and the second bound keeps the index inside the vector.
    for (uint8_t i = 1; i <= cb->FieldCount && i < cb->Fields.size(); ++i) {
      if (cb->Fields[i].Name == name) {
        n = i;
        break;
      }
    }
    if (n == 0) return 0;
    const TDbfFieldEntry& f = cb->Fields[n];
    lastFieldLen_ = f.Len;
    int32_t token;
    switch (f.Type) {
      case 'C':
        // A character field reserves its width plus a terminator. FinishBlock compares PoolNeed
        // with this to decide whether a C result keeps the field's width.
        b_.PoolNeed += f.Len + 1u;
        token = OpLoadC;
        break;
      case 'D': token = OpLoadD; break;
      case 'N':
      case 'F':
        // Only a numeric field scanned while lastDecimals_ is still unset passes on its decimals;
        // any later one gives 2. Example: SALARY with 3 decimals alone yields 3, and SALARY*2
        // yields 2 because the number resets it.
        lastDecimals_ = lastDecimals_ == 19 ? f.Dec : 2;
        token = OpLoadN;
        break;
      case 'L': token = OpLoadL; break;
      case 'M': token = OpLoadM; break;
      // Other field types count as no field.
      default: return 0;
    }
    // operand() later copies this node as it stands, so it carries the field number, the width
    // and, for an alias, the area.
    tokField_ = TExprNode{};
    tokField_.FieldNo = n;
    tokField_.FieldLen = f.Len;
    if (aliased) {
      // Alias opcodes sit five above the matching load opcodes. The binding records the alias and
      // field name the node was compiled against.
      token += OpAliasC - OpLoadC;
      tokField_.Area = area;
      tokField_.Binding = static_cast<uint32_t>(b_.Bindings.size());
      b_.Bindings.push_back({alias, name});
    }
    tokField_.Op = token;
    return token;
  }

  // ---- Parser ---------------------------------------------------------------------------------

  void advance() { tok_ = scan(); }
  [[noreturn]] void syntaxError() { throw CompileError{"Syntax error"}; }
  [[noreturn]] void typeError(bool function, const std::string& name) {
    const char* prefix = function ? "PARSER:Unvereinbare Typen in Funktion " : "PARSER:Unvereinbare Typen in Ausdruck ";
    // The name may come from an index file's expression: its control bytes are shown written out.
    throw CompileError{prefix + ("\"" + EscapeControls(name, TextCode::Windows) + "\"")};
  }
  void expect(int32_t tok) {
    if (tok_ != tok) syntaxError();
  }
  // Counting from depth_ 1, 149 nested levels pass and the next one throws.
  void enter() {
    if (++depth_ > ParserStackSize) throw CompileError{"Parser_stack_overflow"};
  }
  void leave() { --depth_; }

  // Tracks the work-stack height the evaluator will reach: a node takes pops values and pushes
  // one. For A+B*C the heights run 1, 2, 3, 2, 1, so maxStack_ is 3.
  void emit(TExprNode node, int32_t pops) {
    stack_ += 1 - pops;
    maxStack_ = std::max(maxStack_, stack_);
    b_.Code.push_back(node);
  }
  void emitOp(int32_t op, uint32_t args) {
    TExprNode n;
    n.Op = op;
    n.ArgCount = args;
    emit(n, static_cast<int32_t>(args));
  }

  char expression() { return binary(1); }

  // Precedence by recursion. Each level parses the next higher one for its operands and loops
  // while the lookahead is an operator of its own level, so operators of one level group to the
  // left: 1-2-3 is (1-2)-3. Both operands are emitted before the operator node, which gives
  // postfix order.
  char binary(int32_t level) {
    if (level == PrefixLevel) return prefixed();
    char left = binary(level + 1);
    while (LevelOf(tok_) == level) {
      const int32_t op = tok_;
      enter();
      advance();
      const char right = binary(level + 1);
      leave();
      left = applyBinary(op, left, right);
    }
    return left;
  }

  // Signs and .NOT. nest by recursion, so --5 is accepted. Unary + only checks for a number and
  // emits nothing.
  char prefixed() {
    if (tok_ != TokNot && tok_ != '+' && tok_ != '-') return operand();
    const int32_t op = tok_;
    enter();
    advance();
    const char t = prefixed();
    leave();
    if (op == TokNot) {
      if (t != 'L') typeError(false, ".NOT.");
      emitOp(OpNot, 1);
    } else if (op == '-') {
      if (t != 'N') typeError(false, "Unary -");
      emitOp(OpNeg, 1);
    } else if (t != 'N') {
      typeError(false, "Unary +");
    }
    return t;
  }

  // Pushes one value node for a literal or a field. Parentheses and calls emit their own nodes and
  // return early, each matching its enter() with a leave().
  char operand() {
    enter();
    char type;
    TExprNode n;
    switch (tok_) {
      case '(':
        advance();
        type = expression();
        expect(')');
        advance();
        leave();
        return type;
      case TypeTokN:
        n.ValType = TypeTokN;
        n.Num = tokNum_;
        type = 'N';
        break;
      case TypeTokC:
        n.ValType = TypeTokC;
        n.Binding = static_cast<uint32_t>(tokLiteral_);  // the literal's index until the end
        type = 'C';
        break;
      case TokTrue:
      case TokFalse:
        n.ValType = TypeTokL;
        n.Log = tok_ == TokTrue ? 1 : 0;
        type = 'L';
        break;
      default:
        if (tok_ >= OpLoadC && tok_ <= OpAliasM) {
          n = tokField_;
          // Load opcodes run C, N, L, D, M and the alias opcodes repeat that order, so the offset
          // modulo 5 picks the letter: OpAliasD lies 8 above OpLoadC, 8 % 5 = 3, which is 'D'.
          type = "CNLDM"[(tok_ - OpLoadC) % 5];
          n.ValType = TypeToken(type);
          break;
        }
        if (const Function* f = FunctionOf(tok_)) {
          type = call(*f);
          leave();
          return type;
        }
        // TokUnknown, TokBad, TokEnd and stray characters end here.
        syntaxError();
    }
    emit(n, 0);
    advance();
    leave();
    return type;
  }

  // Entered with the function token as lookahead. '(' is required even without arguments, so
  // DATE() parses and a bare DATE does not.
  char call(const Function& f) {
    advance();
    expect('(');
    advance();
    const auto maxArgs = static_cast<uint32_t>(std::strlen(f.args));
    char args[4] = {};
    uint32_t count = 0;
    if (maxArgs == 0) {
      expect(')');
    } else {
      for (;;) {
        // Each argument is a full expression. A comma is accepted only while fewer arguments than
        // the table's letters have been read, so args never holds more than four.
        args[count++] = expression();
        if (tok_ == ',') {
          if (count == maxArgs) syntaxError();
          advance();
          continue;
        }
        expect(')');
        if (count < f.minArgs) syntaxError();
        break;
      }
    }
    char result = f.result;
    // Arguments are checked after parsing, letter by letter. X demands N or D of the same type as
    // the first argument, and the result takes that type: MAX(DATE(), DATE()) is D, while MAX(1,
    // DATE()) fails.
    for (uint32_t i = 0; i < count; ++i) {
      const char want = f.args[i];
      if (want == 'X') {
        if ((args[i] != 'N' && args[i] != 'D') || args[i] != args[0]) typeError(true, f.name);
        result = args[0];
      } else if (args[i] != want) {
        typeError(true, f.name);
      }
    }
    // The function node follows its arguments and takes count values, so STR(X) and STR(X,10,2)
    // differ only in ArgCount.
    emitOp(f.token, count);
    advance();
    return result;
  }

  // Chooses the opcode by the operator and both operand types; any pair not listed is a type error
  // naming the operator. For - the pair D, D yields N, and every other listed pair yields the type
  // of its left operand or L.
  char applyBinary(int32_t op, char l, char r) {
    struct Rule {
      char l, r;
      int32_t opcode;
      char result;
    };
    auto pick = [&](std::initializer_list<Rule> rules, const char* name) {
      for (const Rule& rule : rules) {
        if (rule.l == l && rule.r == r) {
          emitOp(rule.opcode, 2);
          return rule.result;
        }
      }
      typeError(false, name);
    };
    switch (op) {
      case '+': return pick({{'N', 'N', OpAddNN, 'N'}, {'N', 'D', OpAddND, 'D'}, {'D', 'N', OpAddDN, 'D'}, {'C', 'C', OpAddCC, 'C'}}, "+");
      case '-': return pick({{'N', 'N', OpSubNN, 'N'}, {'D', 'N', OpSubDN, 'D'}, {'D', 'D', OpSubDD, 'N'}, {'C', 'C', OpSubCC, 'C'}}, "-");
      case '*': return pick({{'N', 'N', OpMul, 'N'}}, "*");
      case '/': return pick({{'N', 'N', OpDiv, 'N'}}, "/");
      case '^': return pick({{'N', 'N', OpPow, 'N'}}, "** or ^");
      case '=': return pick({{'N', 'N', OpEqN, 'L'}, {'D', 'D', OpEqD, 'L'}, {'C', 'C', OpEqC, 'L'}, {'L', 'L', OpEqL, 'L'}}, "=");
      case TokNotEqual: return pick({{'N', 'N', OpNeN, 'L'}, {'D', 'D', OpNeD, 'L'}, {'C', 'C', OpNeC, 'L'}, {'L', 'L', OpNeL, 'L'}}, "<>");
      case TokExactEqual: return pick({{'C', 'C', OpExactC, 'L'}}, "==");
      case TokContains: return pick({{'C', 'C', OpContainsC, 'L'}}, "$");
      case '>': return pick({{'N', 'N', OpGtN, 'L'}, {'D', 'D', OpGtD, 'L'}, {'C', 'C', OpGtC, 'L'}}, ">");
      case '<': return pick({{'N', 'N', OpLtN, 'L'}, {'D', 'D', OpLtD, 'L'}, {'C', 'C', OpLtC, 'L'}}, "<");
      case TokLessEqual: return pick({{'N', 'N', OpLeN, 'L'}, {'D', 'D', OpLeD, 'L'}, {'C', 'C', OpLeC, 'L'}}, "<=");
      case TokGreaterEqual: return pick({{'N', 'N', OpGeN, 'L'}, {'D', 'D', OpGeD, 'L'}, {'C', 'C', OpGeC, 'L'}}, ">=");
      case TokOr: return pick({{'L', 'L', OpOr, 'L'}}, ".OR.");
      // Only .AND. reaches the default, being the one level-2 operator.
      default: return pick({{'L', 'L', OpAnd, 'L'}}, ".AND.");
    }
  }

  const std::string& text_;
  TExprControlBlock& b_;
  size_t pos_ = 0;
  // Lookahead token. tokNum_, tokLiteral_ and tokField_ hold its value only while it is of the
  // matching kind.
  int32_t tok_ = TokEnd;
  double tokNum_ = 0;
  size_t tokLiteral_ = 0;
  TExprNode tokField_;
  int32_t lastFieldLen_ = 0;
  int32_t lastDecimals_ = 19;  // unset
  int32_t depth_ = 1;          // the parser's start state
  // Current and deepest simulated work-stack height, kept by emit().
  int32_t stack_ = 0;
  int32_t maxStack_ = 0;
};

// Builds the report from the message and up to 51 characters of text ending at the error position.
// The excerpt opens with '[...' when the text was cut in front and closes with '...]' when more
// follows. Example: position 120 in a 200-character text shows characters 70 to 120.
void ExprError(const std::string& message, const std::string& text, int64_t p) {
  if (p < 0) p = 0;
  const auto s = static_cast<size_t>(p >= 50 ? p - 50 : 0);
  std::string context = "Fehler in dBASE-Ausdruck : " + message + "\r\n" + (p >= 50 ? "[..." : "[");
  if (s < text.size()) context += text.substr(s, 51);
  context += text.size() > s + 51 ? "...]" : "]";
  context += "\r\n [AssignExpr]";
  XbSetError(ErrorCode, context);
}

// Pool and work stack for the deepest evaluation, the result's place and its width.
void FinishBlock(TExprControlBlock& b, int32_t maxStack, int32_t lastFieldLen, int32_t lastDecimals) {
  // Literal pointers are taken only now, when Literals no longer grows; the index kept in Binding
  // is then cleared.
  for (TExprNode& n : b.Code) {
    if (n.Op == OpOperand && n.ValType == TypeTokC) {
      const std::string& literal = b.Literals[n.Binding];
      n.Text = literal.c_str();
      n.TextLen = static_cast<uint32_t>(literal.size());
      n.Binding = 0;
    }
  }
  // A memo result reserves a full text.
  if (b.ResultType == 'M') b.PoolNeed = 256;
  // Every text on the stack holds at most 255 characters and its terminator.
  const auto depth = static_cast<size_t>(std::max(maxStack, 1));
  b.Work.assign(depth, TExprValue{});
  b.Pool.assign(depth * (ExprMaxText + 1), '\0');
  b.PoolSize = static_cast<uint32_t>(b.Pool.size());
  b.ResultDec = 0;
  switch (b.ResultType) {
    case 'C':
      b.Result = b.Pool.data();
      // A C result keeps the field's width only when the pool need is exactly that field's. NAME
      // of width 20 gives PoolNeed 21 and so ResultLen 20, as does UPPER(NAME); NAME+'x' gives
      // PoolNeed 23 and ResultLen 0.
      b.ResultLen = b.PoolNeed == static_cast<uint32_t>(lastFieldLen) + 1 ? static_cast<uint16_t>(lastFieldLen) : 0;
      break;
    case 'N':
      b.Result = &b.Work[0].Num;
      // Decimals 19 (still unset) fall back to 2. The width is the field's when it holds the
      // decimals plus 2, else the decimals plus 11: a lone number gives width 13, and a lone N
      // field 10,2 gives width 10.
      b.ResultDec = static_cast<uint8_t>(lastDecimals <= 18 ? lastDecimals : 2);
      b.ResultLen = static_cast<uint16_t>(lastFieldLen >= b.ResultDec + 2 ? lastFieldLen : b.ResultDec + 11);
      break;
    case 'D':
      b.Result = &b.Work[0].Num;
      b.ResultLen = 8;
      break;
    case 'L':
      b.Result = &b.Work[0].Log;
      b.ResultLen = 1;
      break;
    default:
      b.Result = b.Pool.data();
      b.ResultLen = 256;
      break;
  }
}

}  // namespace

// Compiles against the work area current at call time. The returned pointer stays valid until
// FreeExpr, as LiveBlocks owns the block.
TExprControlBlock* AssignExpr(const std::string& text) {
  // Clears a parser error left from an earlier call, so a successful compilation leaves no code in
  // that range.
  if (engineState.XbErrorCode >= 350 && engineState.XbErrorCode <= 363) engineState.XbErrorCode = 0;
  auto block = std::make_unique<TExprControlBlock>();
  std::string message;
  int64_t errorPos = 0;
  {
    // The compiler lives in an inner scope, so its reference to the block ends before a failed
    // block is destroyed.
    Compiler compiler(text, *block);
    try {
      compiler.run();
      FinishBlock(*block, compiler.maxStack(), compiler.lastFieldLen(), compiler.lastDecimals());
    } catch (const CompileError& e) {
      message = e.message;
      // The last character read, which for a scanning failure is the offending one.
      errorPos = compiler.errorPos();
    }
  }
  if (!message.empty()) {
    block.reset();
    ExprError(message, text, errorPos);
    return nullptr;
  }
  block->ExprText = text;
  expressionParser.LiveBlocks.push_back(std::move(block));
  return expressionParser.LiveBlocks.back().get();
}

// Only a pointer found in LiveBlocks is freed and nulled; nullptr or an unknown pointer leaves the
// variable as it is.
void FreeExpr(TExprControlBlock*& block) {
  if (!block) return;
  auto& live = expressionParser.LiveBlocks;
  auto it = std::find_if(live.begin(), live.end(), [&](const auto& p) { return p.get() == block; });
  if (it == live.end()) return;
  live.erase(it);
  block = nullptr;
}

// A null, unknown or freed pointer gives an empty text and is never read through.
std::string GetExprText(TExprControlBlock*& block) {
  auto& live = expressionParser.LiveBlocks;
  const bool known = block && std::any_of(live.begin(), live.end(), [&](const auto& p) { return p.get() == block; });
  return known ? block->ExprText : std::string();
}

// XbQuietErrors keeps the report from showing for the length of the call; on failure the report's
// text moves into message.
TExprControlBlock* CompileUserExpr(const std::string& text, std::string& message) {
  message.clear();
  XbQuietErrors quiet;
  TExprControlBlock* block = AssignExpr(text);
  if (!block) message = XbTakeErrorContext();
  return block;
}

// Connects the engine to this module: the expression hooks go through the functions above, and
// index keys go through EvalKeyExpr.
void InitExpressionParser() {
  engineState.ParserHooks.AssignExpr = [](const std::string& text) { return AssignExpr(text); };
  engineState.ParserHooks.FreeExpr = [](TExprControlBlock*& block) { FreeExpr(block); };
  engineState.ParserHooks.EvalExpr = [](TExprControlBlock*& block) { return EvalExpr(block); };
  engineState.ParserHooks.GetExprText = [](TExprControlBlock*& block) { return GetExprText(block); };
  keyUtil.KeyEvalProc = &EvalKeyExpr;
  engineState.ParserUnitLinked = true;
}

}  // namespace qorva
