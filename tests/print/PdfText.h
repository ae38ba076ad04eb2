// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a printed PDF back in tests, with poppler-utils: its text
// (pdftotext), its page count (pdfinfo) and a page as a picture (pdftoppm).
#pragma once

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <optional>

namespace pdftest {

// Output of a poppler tool, or nothing when it could not be run or failed.
inline std::optional<QString> RunTool(const QString& tool, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        return std::nullopt;
    }
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return std::nullopt;
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of the file (or of one page), in physical layout when asked.
inline QString Text(const QString& file, bool layout = false, int page = 0) {
    QStringList arguments;
    if (layout) {
        arguments << QStringLiteral("-layout");
    }
    if (page > 0) {
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                  << QString::number(page);
    }
    arguments << file << QStringLiteral("-");
    return RunTool(QStringLiteral("pdftotext"), arguments).value_or(QString());
}

// The text's lines with surrounding blanks removed and empty lines dropped.
inline QStringList Lines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && trimmed != QStringLiteral("\f")) {
            lines << trimmed;
        }
    }
    return lines;
}

// What pdfinfo says about the file (title, pages ...).
inline QString Info(const QString& file) {
    return RunTool(QStringLiteral("pdfinfo"), {file}).value_or(QString());
}

// Pages of the file, or -1.
inline int PageCount(const QString& file) {
    const QString info = Info(file);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
            .match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// One page rendered at `dpi`, or a null image.
inline QImage PageImage(const QString& file, int page, int dpi) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return QImage();
    }
    const QString prefix = dir.filePath(QStringLiteral("page"));
    if (!RunTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                  QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                  QString::number(page), QStringLiteral("-singlefile"), file, prefix})) {
        return QImage();
    }
    return QImage(prefix + QStringLiteral(".png"));
}

} // namespace pdftest
