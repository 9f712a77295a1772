/*
 * Carries out saveRows and its helpers. Inside MemberAnswers::answer, each row under the first
 * child of the func's `in` gets its statement from the editor's statementFor. The statement runs
 * through sql::execute and must change exactly one row; after all rows, readBack gives the answer.
 * A raised error's text goes through namingConstraints, so a constraint name in a database message
 * becomes the editor's message.
 */
#include "request/SaveRows.h"

#include <optional>

#include "platform/com/RuntimeError.h"
#include "platform/db/Connection.h"
#include "request/ErrorReply.h"
#include "request/FuncInput.h"
#include "request/Messages.h"
#include "request/SqlGateway.h"

namespace corvane {

namespace {

// Any count other than 1 raises the statement's own failureMessage: 0 rows (for example a `ts`
// that no longer matches) or more than one.
void saveOneRow(FuncCall& call, const SaveRowsEditor& editor, XmlNode row) {
  const RowStatement statement = editor.statementFor(call, row);
  if (sql::execute(call.connection, statement.sql) != 1) raiseMessage(statement.failureMessage);
}

}  // namespace

// P is compared as exact text, so "01" or " 1" raise "Z7.Corvane.0048" just as any other value
// does.
RowOperation rowOperation(XmlNode row) {
  const std::string p = FuncInput(row).optionalAttribute("P");
  if (p == "1") return RowOperation::Insert;
  if (p == "2") return RowOperation::Update;
  if (p == "3") return RowOperation::Delete;
  raiseMessage("Z7.Corvane.0048");
}

RowVersion rowVersion(XmlNode row) {
  const std::optional<RowVersion> version = RowVersion::parseSigned(FuncInput(row).optionalAttribute("ts"));
  if (!version) raiseMessage("Z7.Corvane.0047");
  return *version;
}

// Every entry is tested against the original description, and a later match overwrites an earlier
// one. If the text names the constraints of entries 1 and 3, entry 3's message is returned.
std::string constraintText(std::string_view description, std::span<const ConstraintMessage> constraints) {
  std::string text(description);
  for (const ConstraintMessage& entry : constraints) {
    if (description.find(entry.constraint) != std::string_view::npos) {
      text = GetResString(entry.messageId);
    }
  }
  return text;
}

std::function<std::string(const RuntimeError&)> namingConstraints(std::span<const ConstraintMessage> constraints) {
  // The lambda holds the span itself, not its entries. The table it views must outlive the
  // returned function.
  return [constraints](const RuntimeError& error) { return constraintText(error.description(), constraints); };
}

// The answer's result is readBack's result, or false after an error.
bool saveRows(FuncCall& call, const SaveRowsEditor& editor) {
  return MemberAnswers{.className = editor.className}.answer(
      call.reply, editor.procedure,
      [&] {
        // Object missing without `in`; an `in` without a list saves nothing.
        for (XmlNode row : FuncInput(call.func).at("in").elements("*[1]/*")) saveOneRow(call, editor, row);
        return editor.readBack(call);
      },
      namingConstraints(editor.constraints));
}

}  // namespace corvane
