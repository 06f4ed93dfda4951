// Message texts come from the identifier tables; %1, %2, ... take the
// arguments in order.
#include "host/host_messages.h"

namespace quillet::host {
namespace {

// Turns an identifier and its arguments into readable text: the identifier picks an entry from the
// module's table or else the host's, each argument replaces its mark, and a known entry point goes
// in front. An identifier in neither table stands as its own text.
std::string argumentText(const MessageValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<int32_t>(value));
}

}  // namespace

const msg::MessageEntry* findMessage(const std::string& identifier) {
    for (const msg::MessageEntry& entry : msg::moduleMessages)
        if (identifier == entry.identifier) return &entry;
    for (const msg::MessageEntry& entry : hostMessages)
        if (identifier == entry.identifier) return &entry;
    return nullptr;
}

std::string messageText(const std::string& entryPoint, const std::string& identifier,
                        const std::vector<MessageValue>& arguments) {
    const msg::MessageEntry* found = findMessage(identifier);
    std::string text = found == nullptr ? identifier : found->text;
    // Highest mark first, because "%1" also matches the start of "%10". The search resumes behind
    // the inserted value, so a value containing its own mark cannot loop forever.
    for (size_t i = arguments.size(); i-- > 0;) {
        const std::string mark = "%" + std::to_string(i + 1);
        const std::string value = argumentText(arguments[i]);
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return entryPoint.empty() ? text : entryPoint + ": " + text;
}

}  // namespace quillet::host
