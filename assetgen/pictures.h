#ifndef ASSETGEN_PICTURES_H
#define ASSETGEN_PICTURES_H

#include "catalogue.h"

#include <QImage>
#include <QStringList>

// What one run of the generator needs: where the sources are, where the outputs go, the whole
// catalogue when the file depends on another one's line (a tile on its whole picture's), and the
// list of source files it read (for the build's dependency file).
struct Job
{
    QString artDir;
    QString outDir;
    CatalogueEntry entry;
    QList<CatalogueEntry> catalogue;
    QString outFile() const;
    const CatalogueEntry* catalogueEntry(const QString& path) const; // null if not listed
    QStringList inputs;
    QString error;
};

bool makePicture(Job* job);
bool makeSilhouette(Job* job);
bool makeUniform(Job* job);
bool makeTile(Job* job);
bool makeAnimation(Job* job);
bool makeIcon(Job* job);

// Draws art/<svg> at the given size with the template variables of one frame.
QImage drawSvg(Job* job, const QString& svg, QSize size, double t, int frame, int frames);

#endif
