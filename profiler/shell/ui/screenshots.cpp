/*
 * Renders windows to PNG files while keeping count of successes and failures, and writes a small
 * Pascal project to show in them. Take saves a picture itself and Add records one drawn elsewhere,
 * so both feed the same list and failure counter.
 */
#include "shell/ui/screenshots.h"

#include "shell/ui/texts.h"
#include "viewer/ui/screenshots.h"
#include "viewer/value_format.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QWidget>

namespace ui {

// The prefix follows the language's number format, and the folder is created with any missing
// parents, because saving a picture does not create it.
Screenshots::Screenshots(const QString& dir, const std::string& language, const std::string& project,
                         const std::string& programDir)
    : dir_(dir), prefix_(viewer::ui::LanguagePrefix(viewer::IsGermanNumberFormat(language))), language_(language),
      project_(project), programDir_(programDir)
{
    QDir().mkpath(dir_);
}

bool Screenshots::Take(QWidget& window, const QString& name)
{
    window.show();
    // Handling layout and paint events can post new ones, so several passes let the window settle
    // before it is grabbed.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    const QString path = dir_ + QLatin1Char('/') + prefix_ + name + QStringLiteral(".png");
    // The window stays shown afterwards; hiding it is up to the caller. With the German prefix,
    // "log" becomes DIR/de-log.png.
    const bool ok = window.grab().save(path, "PNG");
    if (ok)
        written_.push_back(path);
    else
        ++failures_;
    return ok;
}

void Screenshots::Add(const QString& path)
{
    if (path.isEmpty())
        ++failures_;
    else
        written_.push_back(path);
}

// Existing files of the same names are overwritten. The returned path is dir with "/Sample.dpr"
// appended, so it is relative when dir is.
std::string WriteSampleProject(const std::string& dir)
{
    QDir().mkpath(Q(dir));
    auto write = [&](const char* name, const char* text) {
        QFile f(Q(dir + "/" + name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    };
    write("Sample.dpr", "program Sample;\n"
                        "{$mode delphi}\n"
                        "uses SampleWork;\n"
                        "begin\n"
                        "  Work(1000);\n"
                        "end.\n");
    // The unit has a class method, a function and a procedure, so a run has different kinds of
    // routine to show. Squares modulo 7 repeat as 1, 4, 2, 2, 4, 1, 0, which sum to 14; for 1000
    // that gives 142 * 14 + 14 = 2002 as the printed total, with Add and Square called 1000 times
    // each.
    write("SampleWork.pas", "unit SampleWork;\n"
                            "{$mode delphi}\n"
                            "interface\n"
                            "type\n"
                            "  TTally = class\n"
                            "    Total: Integer;\n"
                            "    procedure Add(X: Integer);\n"
                            "  end;\n"
                            "procedure Work(Count: Integer);\n"
                            "implementation\n"
                            "procedure TTally.Add(X: Integer);\n"
                            "begin\n"
                            "  Total := Total + X;\n"
                            "end;\n"
                            "function Square(X: Integer): Integer;\n"
                            "begin\n"
                            "  Result := X * X;\n"
                            "end;\n"
                            "procedure Work(Count: Integer);\n"
                            "var I: Integer; T: TTally;\n"
                            "begin\n"
                            "  T := TTally.Create;\n"
                            "  for I := 1 to Count do\n"
                            "    T.Add(Square(I) mod 7);\n"
                            "  WriteLn(T.Total);\n"
                            "  T.Free;\n"
                            "end;\n"
                            "end.\n");
    return dir + "/Sample.dpr";
}

} // namespace ui
