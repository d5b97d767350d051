#ifndef ASSETGEN_CATALOGUE_H
#define ASSETGEN_CATALOGUE_H

#include <QList>
#include <QMap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// One line of resource/catalogue.tsv: a file the game names and how it is made.
struct CatalogueEntry
{
    QString path;                   // folder/file under the resource root
    QString recipe;                 // picture, silhouette, uniform, animation, tile, sound, icon
    QSize size;                     // pixels; invalid for sounds
    QMap<QString, QString> options; // key=value fields; bare words map to ""

    QString folder() const;
    QString baseName() const;  // file name without its extension
    QString extension() const; // lower case, without the dot
    bool has(const QString& key) const { return options.contains(key); }
    QString value(const QString& key) const { return options.value(key); }
    int intValue(const QString& key, int fallback = 0) const;
    double doubleValue(const QString& key, double fallback = 0) const;
    // "at=x,y" or "rgba=r,g,b,a" split into numbers.
    QList<int> intList(const QString& key) const;
    // "fit=WxH" as a size; invalid when the key is missing or malformed.
    QSize sizeValue(const QString& key) const;
    // "shown=WxH,WxH...": the rectangles a 1920x1080 screen shows the picture in where their shape
    // is not its file's. The drawing is made for their shape (its viewBox has that shape) and
    // squeezed into the file, so that the screen's stretch gives it back its proportions. Empty
    // for a picture shown in its file's shape.
    QList<QSize> shownShapes() const;
    // The shape the drawing is made for: the one shown rectangle; of several, the shape halfway
    // by ratio between the widest and the narrowest (as high as the first); else, or where the
    // line is marked "fileshape" (drawn for the file's own shape on purpose), the listed size.
    QSize drawingShape() const;
    // True if a rectangle the picture is shown in is wider or narrower than its file by more
    // than 5 %: there, a drawing made for the file's shape comes out stretched.
    bool shownOutOfShape() const;
};

// Parses the fields of one line (already split at white space). Returns false with a reason
// for a line that names no path, no recipe or a malformed size.
bool parseCatalogueFields(const QStringList& fields, CatalogueEntry* entry, QString* error);

// Reads a whole catalogue file; comments (#) and blank lines are skipped.
bool readCatalogue(const QString& fileName, QList<CatalogueEntry>* entries, QString* error);

// The size the build draws a picture or animation at: its listed size, or, where the game never
// shows it that large, the listed shape just large enough for the largest rectangle it is shown in
// (fit=WxH: fitted into it, as a sprite fits its still picture; cover=WxH: covering it, as an
// animation or a style sheet's picture is stretched over it). A still picture shown larger than
// listed on a 1920x1080 screen is drawn as large as that screen shows it (half the rectangle),
// so that it is sharp there. Invalid for a sound and for a tile, whose size follows from its
// whole picture.
QSize drawnSize(const CatalogueEntry& entry);

// The rectangle of `tile` in its whole picture `whole` once the whole is drawn at `drawn`: the
// listed cut scaled like the picture, with every edge rounded alike, so the tiles of one picture
// still meet without a gap or an overlap.
QRect drawnCut(const CatalogueEntry& tile, QSize wholeListed, QSize drawn);

#endif
