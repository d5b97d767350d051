#include "parentkeys.h"

#include "levelkit.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Every kind of event a key makes on its way to a widget: held back, none of them reaches the
// widgets' own handling (focus moves, button presses, shortcuts, window closing).
bool is_key_event(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut: return true;
    default: return false;
    }
}

// The modifiers that turn a letter into something else; Shift (or Caps Lock) leaves M an M.
constexpr Qt::KeyboardModifiers command_modifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// X sends each repeat of a held key as a release and a press of the same time. Qt 6.4's X11 back
// end calls them a repeat only when, as it reads the release, the press is already waiting behind
// it with that very time: often the press has not arrived yet, and now and then X stamps it a
// millisecond or two later, and Qt then reports a real release and a real press. No hand lets go
// of a key and presses it again this quickly (a fast tap leaves a key up for some 50 ms and more),
// so a press that comes this soon after the key's release is the hold going on.
constexpr quint64 repeat_gap_ms = 30;

bool is_m(const QKeyEvent* key)
{
    return key->key() == Qt::Key_M && !(key->modifiers() & command_modifiers);
}

} // namespace

ParentKeys::ParentKeys(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

ParentKeys::~ParentKeys()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool ParentKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (!is_key_event(event->type()))
        return QObject::eventFilter(watched, event);
    // Accepted, a shortcut override tells the application that the key is taken, so it starts
    // no shortcut with it.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        act_on(static_cast<const QKeyEvent*>(event));
    else if (event->type() == QEvent::KeyRelease)
        note_release(static_cast<const QKeyEvent*>(event));
    return true;
}

void ParentKeys::note_release(const QKeyEvent* key)
{
    if (is_m(key) && !key->isAutoRepeat())
        m_released_at = key->timestamp();
}

// Whether `press`, a press of M that Qt calls real, is a repeat of a hold. An event without a time
// (0, as made by a program rather than by the window system) is always a press of its own.
bool ParentKeys::holds_on(const QKeyEvent* press) const
{
    if (m_released_at == 0 || press->timestamp() == 0)
        return false;
    return press->timestamp() >= m_released_at &&
           press->timestamp() - m_released_at <= repeat_gap_ms;
}

// A key held down repeats; only its first press counts, so holding M does not flicker the sound.
void ParentKeys::act_on(const QKeyEvent* key)
{
    if (key->isAutoRepeat())
        return;
    const Qt::KeyboardModifiers commands = key->modifiers() & command_modifiers;
    if (is_m(key)) {
        if (holds_on(key))
            return;
        levelkit::set_sound_off(!levelkit::sound_off());
        emit sound_switched(levelkit::sound_off());
    } else if (key->key() == Qt::Key_Q && commands == Qt::ControlModifier) {
        emit quit_asked();
    }
}
