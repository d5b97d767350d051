// The asset generator. The build runs it once for every file of resource/catalogue.tsv:
//
//   assetgen --art <art dir> --out <output dir> [--depfile <file>] [--catalogue <file>]
//            <catalogue fields...>
//
// It draws the file from its source in art/ and, with --depfile, lists every source it read so
// that the build redraws the file exactly when one of them changes. A tile needs --catalogue, the
// list its whole picture's line is read from.

#include "catalogue.h"
#include "pictures.h"
#include "sound.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>

#include <cstdio>

namespace {

using Recipe = bool (*)(Job*);

const QMap<QString, Recipe>& recipes()
{
    static const QMap<QString, Recipe> table = {
        {QStringLiteral("picture"), makePicture},
        {QStringLiteral("silhouette"), makeSilhouette},
        {QStringLiteral("uniform"), makeUniform},
        {QStringLiteral("tile"), makeTile},
        {QStringLiteral("animation"), makeAnimation},
        {QStringLiteral("sound"), makeSound},
        {QStringLiteral("icon"), makeIcon},
    };
    return table;
}

QString escapeForDepfile(QString path)
{
    return path.replace(' ', QLatin1String("\\ "));
}

bool writeDepfile(const QString& depfile, const Job& job)
{
    QDir().mkpath(QFileInfo(depfile).absolutePath());
    QFile file(depfile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QString text =
        escapeForDepfile(QDir::cleanPath(QDir::current().absoluteFilePath(job.outFile())))
        + QLatin1Char(':');
    for (const QString& input : job.inputs)
        text += QLatin1String(" \\\n  ")
                + escapeForDepfile(QDir::cleanPath(QDir::current().absoluteFilePath(input)));
    text += QLatin1Char('\n');
    return file.write(text.toUtf8()) > 0;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "assetgen: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    // Drawing needs a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QStringList args = app.arguments().mid(1);
    Job job;
    QString depfile;
    QString catalogue;
    while (args.size() >= 2 && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--art"))
            job.artDir = value;
        else if (option == QLatin1String("--out"))
            job.outDir = value;
        else if (option == QLatin1String("--depfile"))
            depfile = value;
        else if (option == QLatin1String("--catalogue"))
            catalogue = value;
        else
            return fail(QStringLiteral("unknown option %1").arg(option));
    }
    if (job.artDir.isEmpty() || job.outDir.isEmpty())
        return fail(QStringLiteral("usage: assetgen --art DIR --out DIR [--depfile FILE] "
                                   "[--catalogue FILE] path recipe size [key=value...]"));
    QString error;
    if (!catalogue.isEmpty() && !readCatalogue(catalogue, &job.catalogue, &error))
        return fail(error);
    if (!parseCatalogueFields(args, &job.entry, &error))
        return fail(error);
    const Recipe recipe = recipes().value(job.entry.recipe);
    if (!recipe)
        return fail(
            QStringLiteral("%1: unknown recipe '%2'").arg(job.entry.path, job.entry.recipe));
    QDir().mkpath(QFileInfo(job.outFile()).absolutePath()); // the recipes write straight into it
    if (!recipe(&job)) {
        QFile::remove(job.outFile());
        return fail(QStringLiteral("%1: %2").arg(job.entry.path, job.error));
    }
    if (!depfile.isEmpty() && !writeDepfile(depfile, job))
        return fail(QStringLiteral("cannot write %1").arg(depfile));
    return 0;
}
