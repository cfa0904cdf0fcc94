#include "viewer/ui/viewer_notices.h"

#include "shell/language.h"
#include "shell/settings.h"
#include "viewer/viewer_texts.h"

#include <QCheckBox>
#include <QMessageBox>

namespace viewer::ui {

namespace {

QString Lines(const char* section, const std::vector<const char*>& english)
{
    QString text;
    for (size_t i = 0; i < english.size(); ++i) {
        const std::string key = "Lab" + std::to_string(i + 1);
        text += QString::fromStdString(SectionText(section, key, english[i])) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

void ShowCacheNotice(QWidget* parent)
{
    if (shell::ReadRegString("CACHEWARNING", "0") == "1")
        return;
    QMessageBox box(QMessageBox::Information, QString::fromStdString(WindowCaption("CacheForm", "Tempograf - Hint", "Hint")),
                    Lines("CacheForm",
                          {"Attention !!!", "It  is  not  a  bug  !", "It is not a feature  !", "It  is  reality  !",
                           "Don't be confused about the fact, that the maximum runtime differs a",
                           "lot from minimum and average time. The reason is that at the first call",
                           "call of a function a lot of wait states occure because the instructions",
                           "of the function have to  be loaded to the processor cache first.", "---",
                           "Another   reason   might  be,   that  Windows  interrupts  the  function",
                           "to write back it's I/O-buffers to disk.  Also a screen saver  or  another",
                           "background task  might  be the problem."}),
                    QMessageBox::Ok, parent);
    auto* dont = new QCheckBox(QString::fromStdString(SectionText("CacheForm", "CheckBox1", "Dont show this message anymore")));
    box.setCheckBox(dont);
    box.exec();
    if (dont->isChecked())
        shell::WriteRegString("CACHEWARNING", "1");
}

void ShowTimeStampNotice(QWidget* parent)
{
    QMessageBox box(QMessageBox::Warning,
                    QString::fromStdString(WindowCaption("WarnForm", "Tempograf - Time stamp warning", "Time stamp warning")),
                    Lines("WarnForm", {"Caution !!!", "The calls to the profiler API have different timestamps !",
                                       "This happens, when you instrument your application",
                                       "from out the IDE and do not let Delphi reload the changed", "source files",
                                       "--- OR ---", "your application uses a DLL or package which is also",
                                       "instrumented. Either the program or the DLL/package was",
                                       "not compiled after the last instrumentation.",
                                       "This can cause WRONG measurement results !!!"}),
                    QMessageBox::Ok, parent);
    auto* dont = new QCheckBox(QString::fromStdString(SectionText("WarnForm", "CheckBox1", "Don't show this message in the future")));
    box.setCheckBox(dont);
    box.exec();
    if (dont->isChecked())
        shell::WriteProfileIniString("TSWARN", "0");
}

} // namespace viewer::ui
