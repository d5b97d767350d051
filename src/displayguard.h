#ifndef DISPLAYGUARD_H
#define DISPLAYGUARD_H

// Where no window system can be opened (no DISPLAY, no Wayland socket, a -platform that does not
// exist), Qt says so in a few warnings and then a fatal message while the application object is
// made, and the fatal message aborts the process with a core dump. For as long as a DisplayGuard
// lives, around the making of the application object, Qt's messages are held back: a fatal one
// ends the game with one line on stderr and commandline::exitNoDisplay, and the others are passed
// on as usual once the application object is made. Where QT_DEBUG_PLUGINS is set, those held are
// said before that line.
class DisplayGuard
{
public:
    // `argv0` names the program in the line it says.
    explicit DisplayGuard(const char* argv0);
    ~DisplayGuard();
    // The application object is made: Qt's messages go their usual way again, those held first.
    void release();
    DisplayGuard(const DisplayGuard&) = delete;
    DisplayGuard& operator=(const DisplayGuard&) = delete;

private:
    bool holding = true;
};

#endif // DISPLAYGUARD_H
