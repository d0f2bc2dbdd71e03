#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The station's command line. Started without arguments it opens its window; "--version" and
// "--help" print and end without one; anything else is refused.
struct CommandLineReply {
    int exitCode = 0;
    QString output; // for standard output
    QString error;  // for standard error
};

// The reply to `arguments` (the program name left out); nothing when the station should start.
std::optional<CommandLineReply> ReplyToCommandLine(const QStringList& arguments);

// "travuno" and the program's dotted version, as the caption shows it.
QString VersionText();

// How to call the station, where it looks for its configuration file and the environment
// variables it reads.
QString HelpText();

// Prints the reply to the process's arguments and gives its exit code, or nothing when the
// station should start. Runs before any application object exists, so no window can open.
std::optional<int> HandleCommandLine(int argc, char** argv);
