/*
 * Turns the text of a score into parts with their settings and notes placed in beats. A Parser
 * cuts the lines into words: a line that starts with a keyword is a statement, and the other lines
 * are stored under the phrase being written or played at once into the part being written. Playing
 * moves a position forward, while length, octave, velocity, pan and ties carry on from word to
 * word, into phrases and out again, so the order of the words matters. Because parts are played as
 * they are read, a phrase must stand above its first use. The first word that is refused ends the
 * parse.
 */
#include "score.h"

#include "synthvoices.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// The instruments a score may name, with their General MIDI programs (counted from 0).
struct Instrument
{
    const char* name;
    int program;
    int bank;
};

// Names are matched exactly. The drums have program 0, which still counts as an instrument because
// isInstrument() asks for 0 or more; their bank sets them apart.
const Instrument instruments[] = {
    {"celesta", 8, 0},    {"glockenspiel", 9, 0}, {"musicbox", 10, 0},    {"vibraphone", 11, 0},
    {"marimba", 12, 0},   {"xylophone", 13, 0},   {"dulcimer", 15, 0},    {"accordion", 21, 0},
    {"harmonica", 22, 0}, {"guitar", 24, 0},      {"bass", 32, 0},        {"violin", 40, 0},
    {"cello", 42, 0},     {"contrabass", 43, 0},  {"pizzicato", 45, 0},   {"harp", 46, 0},
    {"timpani", 47, 0},   {"strings", 48, 0},     {"slowstrings", 49, 0}, {"choir", 52, 0},
    {"oohs", 53, 0},      {"trumpet", 56, 0},     {"tuba", 58, 0},        {"mutedtrumpet", 59, 0},
    {"horn", 60, 0},      {"oboe", 68, 0},        {"bassoon", 70, 0},     {"clarinet", 71, 0},
    {"piccolo", 72, 0},   {"flute", 73, 0},       {"recorder", 74, 0},    {"panflute", 75, 0},
    {"whistle", 78, 0},   {"ocarina", 79, 0},     {"kalimba", 108, 0},    {"woodblock", 115, 0},
    {"drums", 0, 128},
};

// A line is a statement when its first word is in this list. A word added here needs its own
// branch in Parser::statement(), or it ends in that method's "out of range" error.
const QStringList keywords = {QStringLiteral("tempo"),  QStringLiteral("meter"),
                              QStringLiteral("loop"),   QStringLiteral("loudness"),
                              QStringLiteral("room"),   QStringLiteral("fadeout"),
                              QStringLiteral("phrase"), QStringLiteral("part")};

// Phrases may use phrases; this bounds a phrase that (by mistake) uses itself.
const int maxPhraseDepth = 8;

struct Token
{
    // The line number stays with the word because a phrase is played long after it was read: an
    // error in it then names the line where the phrase is written, not the line that uses it.
    QString text;
    int line;
};

// Splits a line into words; "[...]" (a chord) stays one word, and a word that starts with '#'
// begins a comment (a sharp never starts a word: it follows its letter, as in f#4).
QList<Token> tokenize(const QString& line, int lineNumber)
{
    QList<Token> tokens;
    QString word;
    bool inChord = false;
    for (const QChar c : line) {
        if (!inChord && c.isSpace()) {
            if (!word.isEmpty())
                tokens.append({word, lineNumber});
            word.clear();
            continue;
        }
        // Inside a chord or a word '#' is kept, so "[f#4 a4]" survives whole and "c4 # text"
        // yields just "c4".
        if (word.isEmpty() && c == QLatin1Char('#') && !inChord)
            break;
        if (c == QLatin1Char('['))
            inChord = true;
        else if (c == QLatin1Char(']'))
            inChord = false;
        word += c;
    }
    // The last word has no space after it to end it. A chord left open also ends here, with the
    // rest of its line in it, and playToken() then cannot read it.
    if (!word.isEmpty())
        tokens.append({word, lineNumber});
    return tokens;
}

// "2", "1/2", "3/4" or "0.75" beats.
bool parseBeats(const QString& text, double* beats)
{
    bool ok = false;
    const int slash = text.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        *beats = text.toDouble(&ok);
    } else {
        bool okDen = false;
        const double num = text.left(slash).toDouble(&ok);
        const double den = text.mid(slash + 1).toDouble(&okDen);
        // A denominator of zero is refused before the division. A second slash fails as well,
        // since "1/2/3" leaves "2/3" to be read as one number.
        ok = ok && okDen && den > 0;
        *beats = ok ? num / den : 0;
    }
    // Zero and negative lengths are refused, so the position never moves back. *beats is written
    // even on failure; the callers pass the running length itself and give up the parse then.
    return ok && *beats > 0;
}

// Reads one score from top to bottom into the Score it is given, which it does not own. At most
// one of phraseName and part is set at a time, and they decide where a line of notes goes.
class Parser
{
public:
    explicit Parser(Score* score)
        : score(score)
    {
    }
    bool parse(const QString& text);
    QString error;

private:
    bool statement(const QList<Token>& words);
    bool startPart(const QList<Token>& words);
    bool partOption(const QString& key, const QString& value);
    bool play(const QList<Token>& tokens, int transpose, int depth);
    bool playToken(const Token& token, int transpose, int depth);
    bool barLine();
    bool playNotes(const QStringList& pitches, const QString& length, const QString& marks,
                   int transpose);
    bool pitchKey(const QString& pitch, int transpose, int* key);
    bool fail(int line, const QString& reason);

    Score* score;
    // Unplayed words by phrase name. A phrase enters the map with its first line of notes, not
    // with its phrase statement.
    QMap<QString, QList<Token>> phrases;
    QString phraseName;        // the phrase being written, if any
    ScorePart* part = nullptr; // the part being written, if any
    int line = 0;              // line of the token being read
    // What a part's notes carry on from one to the next.
    double position = 0;
    // Length and octave hold the last value written: after "c5:2 d", the d is in octave 5 and
    // lasts 2 beats too.
    double length = 1;
    int octave = 4;
    int velocity = 90;
    double pan = 0;
    QMap<int, int> tied; // key -> index of the note that the next note continues
};

// Returns false in every case, so that a caller can report and leave in one expression, as in "ok
// || fail(...)".
bool Parser::fail(int atLine, const QString& reason)
{
    error = QStringLiteral("line %1: %2").arg(atLine).arg(reason);
    return false;
}

bool Parser::parse(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QList<Token> tokens = tokenize(lines.at(i), i + 1);
        if (tokens.isEmpty())
            continue;
        if (keywords.contains(tokens.first().text)) {
            if (!statement(tokens))
                return false;
        } else if (!phraseName.isEmpty()) {
            // The words are stored unread, so a mistake in a phrase shows up when a part plays it,
            // and not at all if none does.
            phrases[phraseName] += tokens;
        } else if (part) {
            if (!play(tokens, 0, 0))
                return false;
        } else {
            return fail(i + 1, QStringLiteral("notes outside a part or phrase"));
        }
    }
    if (score->parts.isEmpty())
        return fail(lines.size(), QStringLiteral("the score has no part"));
    return true;
}

bool Parser::statement(const QList<Token>& words)
{
    const QString& keyword = words.first().text;
    // Set before anything can fail, since the errors of statements and part options report this
    // line.
    line = words.first().line;
    // Every statement ends the part or phrase being written.
    part = nullptr;
    phraseName.clear();
    if (keyword == QLatin1String("part"))
        return startPart(words);
    if (keyword == QLatin1String("phrase")) {
        if (words.size() != 2 || phrases.contains(words.at(1).text))
            return fail(line, QStringLiteral("phrase needs one new name"));
        phraseName = words.at(1).text;
        return true;
    }
    if (keyword == QLatin1String("loop")) {
        score->loop = true;
        return true;
    }
    bool ok = words.size() == 2;
    const double value = ok ? words.at(1).text.toDouble(&ok) : 0;
    if (!ok)
        return fail(line, QStringLiteral("%1 needs one number").arg(keyword));
    if (keyword == QLatin1String("tempo") && value > 0)
        score->tempo = value;
    else if (keyword == QLatin1String("meter") && value >= 1 && value == std::floor(value))
        score->meter = int(value);
    else if (keyword == QLatin1String("loudness") && value <= 0)
        score->loudnessDb = value;
    else if (keyword == QLatin1String("room") && value > 0)
        score->roomSeconds = value;
    else if (keyword == QLatin1String("fadeout") && value >= 0)
        score->fadeOut = value;
    else
        return fail(line, QStringLiteral("%1 %2 is out of range").arg(keyword, words.at(1).text));
    return true;
}

bool Parser::startPart(const QList<Token>& words)
{
    // The carried values are reset here, so a part does not depend on the one above it. The
    // options come after the reset because pan= sets the starting value of the running pan, which
    // is stored in the notes and not in the part.
    if (words.size() < 2)
        return fail(line, QStringLiteral("part needs a name"));
    for (const ScorePart& other : score->parts)
        if (other.name == words.at(1).text)
            return fail(line, QStringLiteral("there is already a part %1").arg(other.name));
    score->parts.append(ScorePart());
    // Taken after the append, which may move the list's elements. The pointer holds until the next
    // append, and statement() clears it before that.
    part = &score->parts.last();
    part->name = words.at(1).text;
    position = 0;
    length = 1;
    octave = 4;
    velocity = 90;
    pan = 0;
    tied.clear();
    for (int i = 2; i < words.size(); ++i) {
        const QString& word = words.at(i).text;
        const int eq = word.indexOf(QLatin1Char('='));
        if (eq <= 0 || !partOption(word.left(eq), word.mid(eq + 1)))
            return fail(line, QStringLiteral("part %1: bad option '%2'").arg(part->name, word));
    }
    // True when both or neither are given: an instrument with a voice gives true == true, a part
    // with neither gives false == false. A bank alone does not make an instrument.
    if (part->isInstrument() == !part->voice.isEmpty())
        return fail(
            line,
            QStringLiteral("part %1 needs an instrument, a program or a voice").arg(part->name));
    return true;
}

bool Parser::partOption(const QString& key, const QString& value)
{
    // Options apply from left to right, so a bank= after instrument= replaces the bank from the
    // table.
    if (key == QLatin1String("instrument")) {
        for (const Instrument& instrument : instruments) {
            if (value == QLatin1String(instrument.name)) {
                part->program = instrument.program;
                part->bank = instrument.bank;
                return true;
            }
        }
        return false;
    }
    if (key == QLatin1String("voice")) {
        part->voice = value;
        return hasSynthVoice(value);
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return false;
    if (key == QLatin1String("program") && number >= 0 && number <= 127)
        part->program = int(number);
    else if (key == QLatin1String("bank") && number >= 0 && number <= 128)
        part->bank = int(number);
    else if (key == QLatin1String("gain"))
        part->gainDb = number;
    else if (key == QLatin1String("pan") && std::fabs(number) <= 1)
        pan = number;
    else if (key == QLatin1String("reverb") && number >= 0 && number <= 1)
        part->reverb = number;
    else if (key == QLatin1String("gate") && number > 0 && number <= 1)
        part->gate = number;
    else if (key == QLatin1String("pedal") && (number == 0 || number == 1))
        part->pedal = number == 1;
    else if (key == QLatin1String("fadein") && number >= 0)
        part->fadeIn = number;
    else if (key == QLatin1String("fadeout") && number >= 0)
        part->fadeOut = number;
    else
        return false;
    return true;
}

bool Parser::play(const QList<Token>& tokens, int transpose, int depth)
{
    for (const Token& token : tokens)
        if (!playToken(token, transpose, depth))
            return false;
    // Rests move the position too, so a part that ends in a rest keeps that silence in its length.
    part->endBeat = position;
    return true;
}

bool Parser::playToken(const Token& token, int transpose, int depth)
{
    // The first letter keeps the kinds of word apart: a to g are notes, while r, v and p begin a
    // rest, a velocity and a pan. A second b is a flat, so "bb4" is b flat in octave 4.
    static const QRegularExpression noteWord(
        QStringLiteral("^([a-g](?:#|b)?\\d?)(?::([0-9./]+))?([~'>]*)$"));
    static const QRegularExpression chordWord(
        QStringLiteral("^\\[([^\\]]*)\\](?::([0-9./]+))?([~'>]*)$"));
    static const QRegularExpression restWord(QStringLiteral("^r(?::([0-9./]+))?$"));
    static const QRegularExpression phraseWord(QStringLiteral("^@(\\w+)([+-]\\d+)?$"));
    static const QRegularExpression velocityWord(QStringLiteral("^v(\\d+)$"));
    static const QRegularExpression panWord(QStringLiteral("^p(-?[0-9.]+)$"));

    const QString& w = token.text;
    line = token.line;
    QRegularExpressionMatch m;
    if (w == QLatin1String("|"))
        return barLine();
    if ((m = noteWord.match(w)).hasMatch())
        return playNotes({m.captured(1)}, m.captured(2), m.captured(3), transpose);
    if ((m = chordWord.match(w)).hasMatch()) {
        const QStringList pitches = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return !pitches.isEmpty() && playNotes(pitches, m.captured(2), m.captured(3), transpose);
    }
    if ((m = restWord.match(w)).hasMatch()) {
        if (!m.captured(1).isEmpty() && !parseBeats(m.captured(1), &length))
            return fail(line, QStringLiteral("bad length in '%1'").arg(w));
        position += length;
        // A rest breaks a tie: the same key after it is struck anew.
        tied.clear();
        return true;
    }
    if ((m = velocityWord.match(w)).hasMatch()) {
        velocity = m.captured(1).toInt();
        return (velocity >= 1 && velocity <= 127) || fail(line, QStringLiteral("velocity 1..127"));
    }
    if ((m = panWord.match(w)).hasMatch()) {
        pan = m.captured(1).toDouble();
        return std::fabs(pan) <= 1 || fail(line, QStringLiteral("pan -1..1"));
    }
    if ((m = phraseWord.match(w)).hasMatch()) {
        if (!phrases.contains(m.captured(1)))
            return fail(line, QStringLiteral("no phrase %1 above this line").arg(m.captured(1)));
        if (depth >= maxPhraseDepth)
            return fail(line, QStringLiteral("phrases nest too deep"));
        // Transpositions add up: "@x+5" inside a phrase played at +7 sounds 12 semitones higher.
        // Without a number the capture is empty and reads as 0.
        return play(phrases.value(m.captured(1)), transpose + m.captured(2).toInt(), depth + 1);
    }
    return fail(line, QStringLiteral("cannot read '%1'").arg(w));
}

// With a meter, a bar line must fall where a bar ends (a long rest may span several bars).
bool Parser::barLine()
{
    if (score->meter <= 0)
        return true;
    // Bars are counted from the start of the part. With a meter of 3, position 6 gives 2 bars and
    // passes; 7.5 gives 2.5 and is reported as 1.5 beats into a bar. The small tolerance is for
    // sums of lengths such as 1/3, which are not exact.
    const double bars = position / score->meter;
    if (std::fabs(bars - std::round(bars)) > 1e-9)
        return fail(line, QStringLiteral("part %1: a bar line %2 beats into a bar of %3")
                              .arg(part->name)
                              .arg(position - std::floor(bars) * score->meter)
                              .arg(score->meter));
    return true;
}

// Expects a pitch that pitchWord has matched, as the letter indexes the table unchecked. For f#4
// the key is (4 + 1) * 12 + 5 + 1 = 66.
bool Parser::pitchKey(const QString& pitch, int transpose, int* key)
{
    static const int semitone[] = {9, 11, 0, 2, 4, 5, 7}; // a b c d e f g
    int k = semitone[pitch.at(0).toLatin1() - 'a'];
    int i = 1;
    if (i < pitch.size() && pitch.at(i) == QLatin1Char('#'))
        ++k, ++i;
    else if (i < pitch.size() && pitch.at(i) == QLatin1Char('b'))
        --k, ++i;
    // The octave is remembered as written, before the transposition, so a transposed phrase does
    // not shift the notes after it. A pitch without a digit takes the last octave, not the nearest
    // one: "b4 c" goes down to c4.
    if (i < pitch.size())
        octave = pitch.at(i).digitValue();
    *key = (octave + 1) * 12 + k + transpose;
    return (*key >= 0 && *key <= 127)
           || fail(line, QStringLiteral("%1 is out of range").arg(pitch));
}

bool Parser::playNotes(const QStringList& pitches, const QString& lengthText, const QString& marks,
                       int transpose)
{
    static const QRegularExpression pitchWord(QStringLiteral("^[a-g](#|b)?\\d?$"));
    if (!lengthText.isEmpty() && !parseBeats(lengthText, &length))
        return fail(line, QStringLiteral("bad length '%1'").arg(lengthText));
    const bool tie = marks.contains(QLatin1Char('~'));
    const int accent = marks.contains(QLatin1Char('>')) ? 16 : 0;
    // Collected apart from tied, so that the notes of one chord are matched with the chord before
    // and not with each other.
    QMap<int, int> nextTied;
    for (const QString& pitch : pitches) {
        int key = 0;
        if (!pitchWord.match(pitch).hasMatch())
            return fail(line, QStringLiteral("cannot read the pitch '%1'").arg(pitch));
        if (!pitchKey(pitch, transpose, &key))
            return false;
        // Keys are compared after transposition. In "[c4 e4]~ [c4 g4]" the c4 grows, the e4 ends
        // and the g4 is struck. The default is -1 because 0 is a valid index.
        int index = tied.value(key, -1);
        if (index >= 0) {
            part->notes[index].beats += length; // a tie: the held note grows, nothing is struck
        } else {
            ScoreNote note;
            note.beat = position;
            note.beats = length;
            note.key = key;
            note.velocity = std::min(127, velocity + accent);
            note.pan = pan;
            part->notes.append(note);
            index = int(part->notes.size()) - 1;
        }
        // Set for held notes too, so the last written piece of a tied note decides whether it is
        // cut short. An accent, in contrast, counts just where a note is struck.
        part->notes[index].gate = marks.contains(QLatin1Char('\'')) ? 0.5 : 1;
        if (tie)
            nextTied.insert(key, index);
    }
    // Replaces the old ties whole: a tie reaches the very next note or chord, across bar lines,
    // velocity and pan words, and no further.
    tied = nextTied;
    position += length;
    return true;
}

} // namespace

// The longest part decides; shorter ones fall silent before the end. Without parts the length is
// 0.
double Score::lengthBeats() const
{
    double beats = 0;
    for (const ScorePart& part : parts)
        beats = std::max(beats, part.endBeat);
    return beats;
}

bool Score::usesInstruments() const
{
    return std::any_of(parts.begin(), parts.end(),
                       [](const ScorePart& part) { return part.isInstrument(); });
}

// The score is reset first, because the parser appends parts and leaves unmentioned settings at
// their defaults. On failure it holds what was read up to the error, and *error is written in that
// case alone.
bool parseScore(const QString& text, Score* score, QString* error)
{
    *score = Score();
    Parser parser(score);
    if (parser.parse(text))
        return true;
    *error = parser.error;
    return false;
}

bool readScore(const QString& fileName, Score* score, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(fileName);
        return false;
    }
    if (parseScore(QTextStream(&file).readAll(), score, error))
        return true;
    *error = fileName + QStringLiteral(", ") + *error;
    return false;
}
