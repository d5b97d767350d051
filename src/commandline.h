#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <QStringList>

// The game's command line. Qt's own options (-platform, -style, -reverse, …) are taken by the
// application object; of the rest the game knows only --help and --version, and starts on
// nothing else.
namespace commandline {

// How a run of the game ends, as the manual page lists them.
enum ExitStatus
{
    exitOk = 0,          // the game was ended, or --help or --version answered
    exitNoDisplay = 1,   // no window system could be opened to show the game on
    exitBadArguments = 2 // an option or argument the game does not know
};

// True when the command line asks only for --help or --version: such a run opens no window and
// so needs no display.
bool asks_only_for_text(int argc, char** argv);

// Answers the arguments Qt has left (QCoreApplication::arguments(), the program first): --help
// and --version print and end the process with exitOk, as QCommandLineParser does; anything else
// that is not the bare program prints one line on stderr. Returns exitBadArguments then, and -1
// when the game is to start.
int answer(const QStringList& arguments);

} // namespace commandline

#endif // COMMANDLINE_H
