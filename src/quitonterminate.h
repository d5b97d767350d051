#ifndef QUITONTERMINATE_H
#define QUITONTERMINATE_H

#include <QObject>

class QSocketNotifier;

// A desktop that logs out, or a service manager that stops the game, sends SIGTERM: the game then
// ends as when its last window is closed, through the event loop with status 0, instead of being
// killed mid-sound. Only where there are POSIX signals; elsewhere it does nothing.
class QuitOnTerminate : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnTerminate(QObject* parent);
    ~QuitOnTerminate() override;

private:
    void quit_on_signal();

    QSocketNotifier* notifier = nullptr;
};

#endif // QUITONTERMINATE_H
