/*
 * Implements the embedded message catalogue and formatter over the compiled-in table from
 * embeddedMessageTexts. Both look a text up by binary search on its id, take the English text only
 * for an "en-us" locale in any letter case, and take the Chinese text otherwise. The formatter
 * then replaces single-digit placeholders in one left-to-right pass. Neither component holds
 * state.
 */
#include "host/MessageCatalog.h"

#include <algorithm>
#include <cctype>

#include "platform/com/AsciiText.h"

namespace corvane {

namespace {

bool isEnglish(const std::string& locale) { return equalsIgnoringCase(locale, "en-us"); }

const MessageText* findMessage(std::string_view id) {
  const auto texts = embeddedMessageTexts();
  // lower_bound needs the table sorted by id in byte order. The equality check then rejects the
  // next larger id that lower_bound lands on when `id` itself is absent.
  const auto found = std::ranges::lower_bound(texts, id, {}, &MessageText::id);
  return found != texts.end() && found->id == id ? &*found : nullptr;
}

// Every locale but English reads the Chinese texts: "zh-CN" is the catalogue's default.
std::string textOf(const std::string& id, const std::string& locale) {
  const MessageText* message = findMessage(id);
  if (message == nullptr) {
    return isEnglish(locale) ? "Undefined message " + id : "未定义的消息 " + id;
  }
  return std::string(isEnglish(locale) ? message->enUS : message->zhCN);
}

bool isPlaceholderAt(std::string_view text, std::size_t at) {
  // Only one digit between braces counts, so "{12}" is not a placeholder. The size check keeps a
  // trailing "{1" from reading past the end.
  return at + 2 < text.size() && text[at] == '{' && text[at + 1] >= '0' && text[at + 1] <= '9' && text[at + 2] == '}';
}

// One pass over the text, so that a parameter holding "{1}" is not filled again.
std::string fillPlaceholders(std::string_view text, const std::vector<std::string>& parameters) {
  std::string filled;
  filled.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (isPlaceholderAt(text, at)) {
      const auto index = static_cast<std::size_t>(text[at + 1] - '0');
      // An index with no parameter drops the placeholder: with one parameter, "{2}" becomes empty
      // text.
      if (index < parameters.size()) filled += parameters[index];
      at += 3;
    } else {
      filled += text[at++];
    }
  }
  return filled;
}

class EmbeddedMessageTextSource final : public MessageTextSource {
 public:
  std::string GetText(const std::string& id, const std::string& locale) const override { return textOf(id, locale); }
};

class EmbeddedMessageCatalog final : public MessageCatalog {
 public:
  std::unique_ptr<MessageTextSource> Messages() const override { return std::make_unique<EmbeddedMessageTextSource>(); }
};

class EmbeddedMessageFormatter final : public MessageFormatter {
 public:
  std::string FormatText(const std::string& id, const std::vector<std::string>& parameters,
                         const std::string& locale) const override {
    return fillPlaceholders(textOf(id, locale), parameters);
  }
};

}  // namespace

std::unique_ptr<MessageCatalog> createMessageCatalog() { return std::make_unique<EmbeddedMessageCatalog>(); }

std::unique_ptr<MessageFormatter> createMessageFormatter() { return std::make_unique<EmbeddedMessageFormatter>(); }

}  // namespace corvane
