#pragma once

#include <QString>

#include <vector>

// The core and the tool speak English; the window shows their messages in the user's language. Each message the
// core can give has its English template here, with %1, %2 where the core puts figures and names.
struct CoreMessageTemplate
{
    const char* english;
    // Arguments that are themselves core phrases (a method name, a reason): translated in turn.
    std::vector<int> phraseArguments = {};
    // An argument that lists phrases joined by "; ".
    int listArgument = 0;
};

// Every template, in the order they are tried; the first whose fixed text matches the whole message wins.
const std::vector<CoreMessageTemplate>& CoreMessageTemplates();

// The message in the language of the installed translators. A message that no template matches, and any message
// while no translation is installed, comes back exactly as given.
QString TranslateCoreMessage(const QString& english);
QString TranslateCoreMessage(const std::string& english);

// A text of several lines joined by LF, each line a message of its own.
QString TranslateCoreLines(const QString& english);

inline constexpr const char kCoreMessageContext[] = "CoreMessages";
