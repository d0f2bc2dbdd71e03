/*
 * Checks ReplyToCommandLine. With no arguments there is no reply, so the station starts.
 * "--version" or "--help" given alone exits with 0 and output. Anything else exits with 2 and an
 * error that names the first unexpected argument, followed by usage. The file also checks that
 * VersionText matches the window caption and that HelpText names the configuration path and the
 * environment variables.
 */
#include "support/StationFixture.h"

#include "app/CommandLine.h"
#include "platform/Settings.h"

namespace {

struct Expected {
    int exitCode;
    bool output;
    QString errorStart;
};

void expectReply(const QStringList& arguments, const Expected& e) {
    SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
    const std::optional<CommandLineReply> reply = ReplyToCommandLine(arguments);
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->exitCode, e.exitCode);
    EXPECT_EQ(!reply->output.isEmpty(), e.output);
    EXPECT_TRUE(reply->error.startsWith(e.errorStart)) << reply->error.toStdString();
    // A startsWith on an empty prefix is always true, so this line is what fails a case that
    // expects no error when an error does appear.
    EXPECT_EQ(reply->error.isEmpty(), e.errorStart.isEmpty());
}

} // namespace

class CommandLine : public StationFixture {};

TEST_F(CommandLine, NoArgumentsStartTheStation) {
    EXPECT_FALSE(ReplyToCommandLine({}).has_value());
}

TEST_F(CommandLine, AnythingButVersionOrHelpAloneIsRefused) {
    expectReply({"--version"}, {0, true, {}});
    expectReply({"--help"}, {0, true, {}});
    const QString refused = QStringLiteral("travuno: unexpected argument ");
    struct {
        QStringList arguments;
        const char* named;
    } cases[] = {
        {{"--bogus"}, "\"--bogus\""},
        {{"-h"}, "\"-h\""},
        {{"--VERSION"}, "\"--VERSION\""},
        {{"--version", "--help"}, "\"--help\""},
        {{"--help", "x"}, "\"x\""},
        {{"-platform", "offscreen"}, "\"-platform\""},
        {{""}, "\"\""},
    };
    // When both "--version" and "--help" are given, the second one is the argument named. Qt's own
    // "-platform" option is refused as well.
    for (const auto& c : cases)
        expectReply(c.arguments, {2, false, refused + QLatin1String(c.named) + "\nUsage: "});
}

TEST_F(CommandLine, VersionIsTheCaptionsNumber) {
    removeConfig();
    TFrTravuno& w = openStation(); // start-up fails without a back office, the caption stays
    const QString version = VersionText();
    ASSERT_TRUE(version.startsWith(QStringLiteral("travuno ")) && version.endsWith('\n'));
    // mid(8) drops "travuno " and chopped(1) drops the newline, which leaves the number that the
    // caption shows after "v".
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DRAV Travuno  v") + version.mid(8).chopped(1));
}

TEST_F(CommandLine, HelpTellsWhereTheConfigurationIsAndWhatTheEnvironmentChanges) {
    const QString help = HelpText();
    for (const QString& text :
         {QStringLiteral("C:\\Travuno\\Conf.ini"), driveC() + QStringLiteral("/Travuno/Conf.ini"),
          QStringLiteral("TRAVUNO_DRIVE_<X>"), QStringLiteral("FIREBIRD_LOCK"),
          QStringLiteral("travuno-mkdb demo"), QStringLiteral("--version")})
        EXPECT_TRUE(help.contains(text)) << text.toStdString() << "\n" << help.toStdString();
}
