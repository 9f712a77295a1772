#pragma once
// Texts that differ only in the values of their plain literals share one translation: the
// translator reads the text once with each plain literal replaced by a placeholder and keeps
// where the placeholders came out. A text of the same shape then costs a lexer pass and the
// writing of its values, and the statements that insert, update or delete read the values as
// parameters, so that they are prepared once per connection.
//
// A literal is plain (a value, as TsqlTranslator.h names it) when nothing the translator decides
// depends on its value; this is the one definition, which shapeOf holds. A text literal: at least
// four bytes, no blank at either end, no `[`, no byte a placeholder is written with, not a
// number, not a date, and not `IsUserTable` (which OBJECTPROPERTY reads); its length stays in the
// shape, as it can give a column's declared length. A number (digits, at most one point, at most
// 18 characters) right after a comparison (`=`, `<>`, `<` ...) or as an item of a VALUES list,
// where it is always a value and never a size, a count or a column's position; its form (whole,
// or the digits before and after the point, which give its type) stays in the shape. Where a
// statement reads its values as parameters, a whole number is bound as an integer and another as
// its text cast to REAL (as `+CAST(?n AS REAL)`, without affinity, as a literal has none): the
// cast reads the text with the same routine as SQLite's reading of the literal, so the value is
// the same to the last bit.
//
// A query reads its plain texts as parameters too (a bound text has no affinity and no collation,
// as a literal has none), so that the next value shares its prepared statement. Its numbers stay
// written in: SQLite uses a partial index only when it sees the constants of its condition
// (`blnAudi = 1`), and one it sees through a parameter makes it prepare the statement again at
// each bind. So do a LIKE pattern, which stays written in, and a text in a result column without
// a name, which SQLite would name by its text.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/PlatformOnly.h"
#include "platform/tsql/Program.h"
#include "platform/tsql/TsqlLexer.h"

namespace corvane::db {

// A text with its plain literals taken out.
struct LiteralShape {
  std::string key;                     // the text, each plain literal replaced by what it is (text of a length, number)
  std::vector<ProgramLiteral> values;  // the plain literals, in the order of the text
  std::vector<bool> numbers;           // which of them are numbers
  // Where each of them stands in the text: a text's value between its apostrophes, a number.
  std::vector<std::pair<std::size_t, std::size_t>> places;
};

// The shape of a T-SQL text; nullopt when it has no plain literal or cannot be read (the
// translator then reads it as it is, and reports what it cannot read).
std::optional<LiteralShape> shapeOf(std::string_view tsql);

// A text passed through a renaming (see ScratchNames); nullopt when the renaming refuses it.
using TextRename = std::function<std::optional<std::string>(const std::string&)>;

// True when `tsql` holds a byte a shape's placeholders are written with: shapeOf shapes no such
// text, and a reader reads none.
bool holdsPlaceholderBytes(std::string_view tsql);

// The tokens of `tsql`, a text of `shape`, with each of the shape's values replaced by its
// placeholder, a token the translator reads as it reads the value (a text of the same length, a
// whole number) and writes into its statements where the value goes.
std::vector<TsqlToken> tokensWithPlaceholders(std::string_view tsql, const LiteralShape& shape);

// Reads the values of texts of one shape without the lexer: a text is of the shape when the
// text around its values is the same byte for byte and each value is one of the same kind (a
// plain text of the same length, a number of the same form), which is what the lexer would make of
// it, as what comes before each value reads the same. Made from a text of the shape; texts holding
// a placeholder's bytes are left to shapeOf.
class ShapeReader {
 public:
  // nullopt when the text holds a placeholder's bytes or as many literals as a shape takes.
  static std::optional<ShapeReader> of(std::string_view tsql, const LiteralShape& shape);
  // What texts are filed under: the text up to its first apostrophe or digit, which stands
  // before its first value in every text of a shape.
  static std::string_view indexOf(std::string_view tsql);

  // The values of `tsql` when it is a text of this shape (as shapeOf reads them); nullopt when
  // it is not.
  std::optional<std::vector<ProgramLiteral>> valuesOf(std::string_view tsql) const;
  const std::string& key() const { return key_; }

  // The reader with its key and the text around its values passed through `rename`; nullopt
  // when `rename` refuses one.
  std::optional<ShapeReader> renamed(const TextRename& rename) const;

 private:
  struct Slot {
    bool number = false;
    std::size_t length = 0;  // a text's
    std::string form;        // a number's (see numberForm)
  };
  std::string key_;
  std::vector<std::string> pieces_;  // the text around the values (one more than slots)
  std::vector<Slot> slots_;
};

class LiteralTemplate {
 public:
  // From the translation of a shape's tokens with placeholders; nullopt when a placeholder came
  // out anywhere but as a literal of its own (the value then takes part in the translation).
  static std::optional<LiteralTemplate> fromPlaceholders(const Program& translated, const LiteralShape& shape);

  // The program of the text of this shape with these values: the statements that insert,
  // update or delete read them as parameters, queries their texts (see the top of this file),
  // the others have them written in.
  Program render(const std::vector<ProgramLiteral>& values) const;
  // The same with every value written in, as the translator writes a text it reads afresh.
  Program renderWrittenIn(const std::vector<ProgramLiteral>& values) const;

  // The template with each text around its values, each result column's name and declaration and
  // each variable's name passed through `rename`; nullopt when `rename` refuses one.
  std::optional<LiteralTemplate> renamed(const TextRename& rename) const;

 private:
  // Where a literal comes out: as text between apostrophes (a number written into a text
  // column too), or as the number itself; and whether the statement reads it as a parameter.
  struct Slot {
    std::size_t literal = 0;
    bool asText = true;
    std::string parameter;  // what the statement reads the value as ("?3"); empty: written in
  };
  struct Step {
    ProgramStep step;                 // its sql is empty: `pieces` and `slots` make it
    std::vector<std::string> pieces;  // the sql around the literals (one more than slots)
    std::vector<Slot> slots;
    std::size_t piecesLength = 0;
  };

  Program render(const std::vector<ProgramLiteral>& values, bool bind) const;
  // Makes the program every text of the shape shares when each of its values is a parameter.
  void shareBoundProgram();

  std::vector<Step> steps_;
  std::vector<ProgramVariable> variables_;
  std::uint64_t schemasRead_ = 0;
  // The statements of a shape whose values are all parameters, the same for every text; null
  // when one is written in.
  std::shared_ptr<const Program> bound_;
};

}  // namespace corvane::db
