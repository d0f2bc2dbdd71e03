/*
 * Turns the process's arguments into a reply. ReplyToCommandLine decides what to do, VersionText
 * and HelpText build the printed text, and HandleCommandLine converts argv, prints the reply and
 * returns its exit code. It returns nothing when the station should start its window.
 */
#include "app/CommandLine.h"

#include "platform/DriveMap.h"
#include "platform/EmbeddedEngine.h"
#include "platform/Settings.h"
#include "platform/VersionBlock.h"
#include "util/cps.h"

#include <cstdio>

namespace {

const QString kUsage = QStringLiteral("Usage: travuno [--version | --help]\n");

void print(std::FILE* stream, const QString& text) {
    // Encoded in the local 8-bit encoding and written by size, so an empty text writes no bytes.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

} // namespace

QString VersionText() {
    return QStringLiteral("travuno ") + VersaoPontuada(VersaoArquivo(ProgramFilePath())) +
           QLatin1Char('\n');
}

QString HelpText() {
    // A single multi-argument arg call fills %1 to %4 in one pass.
    return kUsage + QStringLiteral(R"(
Travuno, the stock-count station. Without arguments it opens its window.

  --version   print the version and end
  --help      print this text and end

Configuration: %1, section [DADOS], read at
  %2
("travuno-mkdb demo" creates it for a demo store.)

Environment:
  TRAVUNO_DRIVE_<X>  the folder that stands for Windows drive X: (A to Z); when unset,
                     ~/.local/share/travuno/drive_<x> (HOME decides "~"). Drive C: is now
                     %3
  FIREBIRD_LOCK      the embedded database engine's lock folder; when unset, a user other
                     than root gets %4
)")
                        .arg(QLatin1String(ConfigFileName), ConfigFilePath(),
                             driveRoot(QLatin1Char('C')), OwnEngineLockFolder());
}

std::optional<CommandLineReply> ReplyToCommandLine(const QStringList& arguments) {
    if (arguments.isEmpty())
        return std::nullopt;
    const QString first = arguments.first();
    const bool known = first == QLatin1String("--version") || first == QLatin1String("--help");
    // A known flag counts only when it stands alone: ["--help", "x"] is refused, naming "x", with
    // exit code 2.
    if (known && arguments.size() == 1) {
        CommandLineReply reply;
        reply.output = first == QLatin1String("--version") ? VersionText() : HelpText();
        return reply;
    }
    // When the first argument is known, the second one is the offending argument.
    const QString refused = known ? arguments.at(1) : first;
    CommandLineReply reply;
    reply.exitCode = 2;
    reply.error = QStringLiteral("travuno: unexpected argument \"%1\"\n").arg(refused) + kUsage;
    return reply;
}

std::optional<int> HandleCommandLine(int argc, char** argv) {
    QStringList arguments;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const std::optional<CommandLineReply> reply = ReplyToCommandLine(arguments);
    if (!reply)
        return std::nullopt;
    // Both streams are written every time; the reply fills only one of them.
    print(stdout, reply->output);
    print(stderr, reply->error);
    return reply->exitCode;
}
