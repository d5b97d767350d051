/*
 * Expands a drawing by scanning its text once from left to right, copying plain text and replacing
 * each marker as it is reached. Includes recurse through the same scan with their own set of
 * variables. A failure at any depth is recorded in one shared error string, which stops the scans
 * on the way out and makes the whole result empty. The list of files read keeps growing from one
 * expansion to the next.
 */
#include "svgsource.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

QString formatNumber(double v)
{
    // Keeps a tiny negative value from being written as "-0".
    if (std::abs(v) < 5e-5)
        return QStringLiteral("0");
    QString s = QString::number(v, 'f', 4);
    // The decimal point stops this loop, so 100.0000 becomes "100." and then "100", never "1".
    while (s.endsWith('0'))
        s.chop(1);
    if (s.endsWith('.'))
        s.chop(1);
    return s;
}

} // namespace

QString svgBody(const QString& document)
{
    const int open = document.indexOf(QLatin1String("<svg"));
    const int openEnd = open < 0 ? -1 : document.indexOf('>', open);
    const int close = document.lastIndexOf(QLatin1String("</svg>"));
    // Text without an svg element comes back whole, so an included file may be a bare fragment.
    if (openEnd < 0 || close < openEnd)
        return document;
    return document.mid(openEnd + 1, close - openEnd - 1);
}

QByteArray SvgSource::expand(const QString& relativePath, const Variables& variables)
{
    // A message left by an earlier failure would keep the scan loop from running at all.
    problem.clear();
    const QString text = expandText(relativePath, variables, 0);
    if (!problem.isEmpty())
        return QByteArray();
    return text.toUtf8();
}

// The variables come by value, so what a file sets never reaches the file that includes it.
QString SvgSource::expandText(const QString& relativePath, Variables variables, int depth)
{
    // The outermost file has depth 0, so eight nested includes pass; a file that includes itself
    // ends here too.
    if (depth > 8) {
        problem = QStringLiteral("%1: includes nest too deep").arg(relativePath);
        return QString();
    }
    const QString fileName = QDir(root).filePath(relativePath);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("cannot read %1").arg(fileName);
        return QString();
    }
    // Repeated frames and shared figures read the same file again, but it is listed once.
    if (!files.contains(fileName))
        files.append(fileName);
    const QString text = QString::fromUtf8(file.readAll());

    QString out;
    int pos = 0;
    while (problem.isEmpty()) {
        const int pi = text.indexOf(QLatin1String("<?"), pos);
        const int ex = text.indexOf(QLatin1String("{{"), pos);
        if (pi < 0 && ex < 0) {
            out += text.mid(pos);
            break;
        }
        // Whichever marker comes first is handled first, so an expression sees just the
        // assignments written before it.
        if (ex >= 0 && (pi < 0 || ex < pi)) {
            const int end = text.indexOf(QLatin1String("}}"), ex);
            if (end < 0) {
                problem = QStringLiteral("%1: '{{' without '}}'").arg(relativePath);
                break;
            }
            out += text.mid(pos, ex - pos);
            double value = 0;
            QString why;
            if (!evaluateExpression(text.mid(ex + 2, end - ex - 2), variables, &value, &why))
                problem = QStringLiteral("%1: %2").arg(relativePath, why);
            out += formatNumber(value);
            pos = end + 2;
            continue;
        }
        const int end = text.indexOf(QLatin1String("?>"), pi);
        if (end < 0) {
            problem = QStringLiteral("%1: '<?' without '?>'").arg(relativePath);
            break;
        }
        out += text.mid(pos, pi - pos);
        QString replacement;
        if (!directive(text.mid(pi + 2, end - pi - 2), &variables, &replacement, relativePath,
                       depth))
            break;
        out += replacement;
        pos = end + 2;
    }
    return out;
}

bool SvgSource::directive(const QString& body, Variables* variables, QString* replacement,
                          const QString& file, int depth)
{
    // "kind [path] name=expr name=expr ...": an expression may contain spaces; the next
    // assignment starts at a word followed by a single '='.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // "a=1 + 2 b=a==3" splits into "a=1 + 2" and "b=a==3". An assignment after the first needs its
    // '=' right behind the name.
    static const QRegularExpression nextAssignment(
        QStringLiteral("\\s+(?=[A-Za-z_][A-Za-z0-9_]*=(?!=))"));
    const QString text = body.trimmed();
    const QString kind = text.section(space, 0, 0);
    const bool hasPath = kind == QLatin1String("include");
    const QString path = hasPath ? text.section(space, 1, 1) : QString();
    const QString assignments = text.section(space, hasPath ? 2 : 1).trimmed();
    QStringList words = {kind};
    if (hasPath)
        words.append(path);
    if (!assignments.isEmpty())
        words += assignments.split(nextAssignment);
    if (kind == QLatin1String("xml")) {
        return true; // the XML declaration of an included file; the outer one is kept below
    }
    // Scope and target are the same set, so "a=2 b=a*3" gives b = 6.
    if (kind == QLatin1String("let"))
        return assign(words, 1, *variables, variables, false);
    // A name that already has a value keeps it, and its default isn't even evaluated.
    if (kind == QLatin1String("param"))
        return assign(words, 1, *variables, variables, true);
    if (kind == QLatin1String("include")) {
        Variables inner = *variables;
        // Expressions read the including file's values, not the new ones: with a = 1, "a=a+1 b=a"
        // passes a = 2 and b = 1.
        if (!assign(words, 2, *variables, &inner, false))
            return false;
        const QString included = expandText(words.value(1), inner, depth + 1);
        *replacement = svgBody(included);
        return problem.isEmpty();
    }
    problem = QStringLiteral("%1: unknown directive '<?%2?>'").arg(file, body);
    return false;
}

bool SvgSource::assign(const QStringList& words, int from, const Variables& scope, Variables* into,
                       bool onlyIfUnset)
{
    for (int i = from; i < words.size(); ++i) {
        const int eq = words.at(i).indexOf('=');
        // Refuses a missing '=' as well as an empty name before it.
        if (eq <= 0) {
            problem = QStringLiteral("expected name=value, got '%1'").arg(words.at(i));
            return false;
        }
        const QString name = words.at(i).left(eq).trimmed();
        if (onlyIfUnset && into->contains(name))
            continue;
        double value = 0;
        QString why;
        if (!evaluateExpression(words.at(i).mid(eq + 1), scope, &value, &why)) {
            problem = why;
            return false;
        }
        into->insert(name, value);
    }
    return true;
}
