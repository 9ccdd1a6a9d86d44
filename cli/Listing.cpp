/*
 * Builds the whole listing in one string, each row opening with the command's 0-based index, the
 * number that jump labels use as their target.
 */
#include "Listing.h"

std::string FormatListing(std::span<const CVMCommand> commands) {
    std::string text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const CVMCommand& command = commands[i];
        text += std::to_string(i);
        text += '\t';
        text += std::to_string(command.line);
        text += '\t';
        text += command.GetName();
        text += '\t';
        command.operand.Format(text);
        text += '\n';
    }
    return text;
}
