#ifndef ASSETGEN_SVGSOURCE_H
#define ASSETGEN_SVGSOURCE_H

#include "expression.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads a drawing from art/ and expands its directives into plain SVG for Qt's renderer:
//   {{ expr }}                  the value of an expression (see expression.h), e.g. a frame's angle
//   <?let name=expr?>           a variable for the rest of the file
//   <?param name=expr ...?>     defaults of variables that an including file may override
//   <?include shared/x.svg name=expr ...?>
//                               the drawing of another file (its content inside <svg>), with
//                               variables set for it; shared figures live in art/shared/
// Every animation frame expands the file with t = frame/frames (0 <= t < 1), f = frame, n = frames.
class SvgSource
{
public:
    explicit SvgSource(const QString& artDir)
        : root(artDir)
    {
    }

    // Expands art/<relativePath>. Returns an empty array and sets error() on failure.
    QByteArray expand(const QString& relativePath, const Variables& variables);

    QString error() const { return problem; }
    // Every file read so far, for the build's dependency list.
    QStringList inputs() const { return files; }

private:
    QString expandText(const QString& relativePath, Variables variables, int depth);
    bool directive(const QString& body, Variables* variables, QString* replacement,
                   const QString& file, int depth);
    bool assign(const QStringList& words, int from, const Variables& scope, Variables* into,
                bool onlyIfUnset);

    QString root;
    QString problem;
    QStringList files;
};

// The part of an SVG document between its <svg ...> tag and </svg>.
QString svgBody(const QString& document);

#endif
