#include "commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <cstring>

namespace commandline {

namespace {

// The spellings QCommandLineParser gives its help and version options.
constexpr const char* textOptions[] = {"-h", "--help", "-?", "--help-all", "-v", "--version"};

void say(const QString& line)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(line));
    std::fflush(stderr);
}

} // namespace

bool asks_only_for_text(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* option : textOptions)
            if (std::strcmp(argv[i], option) == 0)
                return true;
    return false;
}

int answer(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Picture puzzles for small children, told as a folk tale.\n"
                       "The game takes no options of its own; Qt's options (-platform, -style, "
                       "...) work as in every Qt program."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QString tryHelp =
        QStringLiteral(" Try '%1 --help'.").arg(QCoreApplication::applicationName());
    // QCommandLineParser::process() would end the process with status 1 and two lines.
    if (!parser.parse(arguments)) {
        say(parser.errorText() + tryHelp);
        return exitBadArguments;
    }
    const QStringList unexpected = parser.positionalArguments();
    if (!unexpected.isEmpty()) {
        say(QStringLiteral("The game takes no arguments: '%1'.")
                .arg(unexpected.join(QStringLiteral("' '")))
            + tryHelp);
        return exitBadArguments;
    }
    // Answers --help, --help-all (Qt's options too) and --version as every Qt program does.
    parser.process(arguments);
    return -1;
}

} // namespace commandline
