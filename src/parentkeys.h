#ifndef PARENTKEYS_H
#define PARENTKEYS_H

#include <QObject>

class QEvent;
class QKeyEvent;

// The keyboard belongs to the parent, not to the child, and changes nothing on screen: M turns
// every sound of the game off and on again, and Ctrl+Q ends the game as the exit button does. No
// other key does anything in any window of the game: a child at the keyboard moves no focus,
// presses no button, closes no window and changes no screen. One filter on the whole application
// holds this rule for every window, those made later included.
class ParentKeys : public QObject
{
    Q_OBJECT

public:
    // Watches the application's keys for as long as it lives (`parent` owns it).
    explicit ParentKeys(QObject* parent);
    ~ParentKeys() override;

signals:
    // M was pressed, and the game's sound is now off (true) or on again.
    void sound_switched(bool off);
    // Ctrl+Q was pressed.
    void quit_asked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void act_on(const QKeyEvent* key);
    void note_release(const QKeyEvent* key);
    bool holds_on(const QKeyEvent* press) const;

    // The time of M's last release that Qt reported as real; 0 while none with a time is known.
    quint64 m_released_at = 0;
};

#endif // PARENTKEYS_H
