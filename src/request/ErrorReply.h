#pragma once
// The error replies every class writes. One place builds them, so their texts never drift.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace corvane {

// The XML declaration that begins a reply text.
inline constexpr std::string_view kXmlDeclaration = "<?xml version='1.0' encoding='utf-8'?>";

class RuntimeError;
class XmlDocument;

// What the user is shown of a failure described as `description`: for a failure that the database
// layer words itself (busy or timed out, read-only, full, a refused read, a statement nested too
// deeply, an account that cannot be opened) the catalogue's text in the request's locale, else the
// description as it is. For texts that carry a failure inside a longer one.
std::string shownDescription(std::string_view description);

// "<error><id>Corvane:<className>:<procedure>:<number></id><text><escaped description></text></error>"
// The text is shownDescription of the description.
std::string ErrorReply(std::string_view className, std::string_view procedure, std::int32_t number,
                       std::string_view description);

// "<error><id>Corvane:<className>:<procedure></id><text><escaped description></text></error>",
// without XML declaration: the reply of dispatchers whose error ids carry no number.
std::string errorReplyWithoutNumber(std::string_view className, std::string_view procedure,
                                    std::string_view description);

// As ErrorReply, with `text` written as it is (already escaped, or known to need no escaping).
std::string errorReplyWithText(std::string_view className, std::string_view procedure, std::int32_t number,
                               std::string_view text);

// The reply of a func that failed without writing one, in a class whose settings name no answers
// for it (FrameSettings::failureAnswers): "<err><id>tobrin:vendor:<name></id>
// <msg><text of Z7.Corvane.0002></msg></err>". The name is escaped so that any name still gives
// a well-formed reply.
std::string FailReply(std::string_view funcName);

// The class and procedure that an error reply's id names.
struct ErrorSource {
  std::string_view className;
  std::string_view procedure;
};

// How the members of a class answer: the class their error ids name, and how their errors are
// described. A class (or a group of members that answer as one class) keeps one, and its members
// run their work through answer().
struct MemberAnswers {
  std::string_view className;
  // The text of an error's reply; the error's description when null.
  std::string (*describe)(const RuntimeError& error) = nullptr;
  // The source an error's id names in place of the member's, for the errors a class answers as
  // another one does (a retry-later failure named as the dispatcher names it); no value, or null:
  // the member's own.
  std::optional<ErrorSource> (*namedAs)(std::int32_t number) = nullptr;
  // true: an error of another kind than a run-time error is answered as the database's
  // unspecified failure (errnum::kDbUnspecified) with its text, named and described as a run-time
  // error is; false: "Corvane:<className>:<procedure>:<kDbUnspecified>" with its text as it is.
  bool describesEveryError = false;

  // Runs `work`, which writes the member's reply and answers the member's result (a work that
  // answers nothing succeeds when it returns). A run-time error becomes the error reply
  // "Corvane:<className>:<procedure>:<number>" (or of the source namedAs gives) and the answer false.
  template <class Work>
  bool answer(XmlDocument& reply, std::string_view procedure, Work&& work) const {
    return run(reply, procedure, result(work), describe);
  }

  // The same, an error whose text is empty shown with the text of message `fallbackId`.
  template <class Work>
  bool answer(XmlDocument& reply, std::string_view procedure, std::string_view fallbackId, Work&& work) const {
    return run(reply, procedure, result(work), describedOr(fallbackId));
  }

  // The same, its errors described by `describedBy` in place of the class's rule: for a text that
  // depends on the call (the constraints of the rows a func saves, the rules of a voucher kind).
  template <class Work>
  bool answer(XmlDocument& reply, std::string_view procedure, Work&& work,
              const std::function<std::string(const RuntimeError&)>& describedBy) const {
    return run(reply, procedure, result(work), describedBy);
  }

  // The reply of the func `funcName`, served by the class's handler `handler`, that failed without
  // writing one: "<error><id>Corvane:<className>:<handler>:<funcName></id><text><text of
  // Z7.Corvane.0002></text></error>". The name is escaped, so that any name gives a well-formed reply.
  std::string failReply(std::string_view handler, std::string_view funcName) const;

 private:
  bool run(XmlDocument& reply, std::string_view procedure, const std::function<bool()>& work,
           const std::function<std::string(const RuntimeError&)>& describedBy) const;
  void answerError(XmlDocument& reply, std::string_view procedure, const RuntimeError& error,
                   const std::function<std::string(const RuntimeError&)>& describedBy) const;

  template <class Work>
  static std::function<bool()> result(Work& work) {
    if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
      return [&work] {
        work();
        return true;
      };
    } else {
      return [&work] { return static_cast<bool>(work()); };
    }
  }

  std::function<std::string(const RuntimeError&)> describedOr(std::string_view fallbackId) const;
};

// Loads a reply text that a member built into its reply document. Raises a run-time error when the
// text is not well-formed, so that a broken reply becomes the member's error reply instead of
// passing as an empty success.
void loadReply(XmlDocument& reply, std::string_view text);

}  // namespace corvane
