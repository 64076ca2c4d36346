#include "dialogs/SelDirDlg.h"

#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QStyle>
#include <QStorageInfo>

#include "res/Resources.h"
#include "settings/LastFolder.h"
#include "view/DialogBuilder.h"
#include "view/QtText.h"

namespace tabrel {

namespace {

// The root, the home folder and every mounted volume that is ready, by
// its label where it has one.
std::vector<CSelDirPlace> StartPlaces()
{
    std::vector<CSelDirPlace> volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady())
            volumes.push_back({ToPath(volume.rootPath()), ToPath(volume.name())});
    }
    return CSelDirModel::MakePlaces(ToPath(QDir::homePath()), std::move(volumes));
}

// Fills `list` with `entries`. With `elide`, an entry wider than the list
// is shortened in the middle, so that its start and its end show without
// scrolling; any entry that does not fit whole shows whole as its tool tip.
void Fill(QListWidget* list, const std::vector<std::string>& entries, bool elide = false)
{
    list->clear();
    for (const std::string& entry : entries)
        list->addItem(FromPath(entry));
    if (list->count() == 0)
        return;
    const QFontMetrics fm(list->font());
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    int room = list->contentsRect().width() - 2 * margin;
    const int rowHeight = qMax(1, list->sizeHintForRow(0));
    if (list->count() * rowHeight > list->contentsRect().height())  // a vertical scroll bar takes its part
        room -= list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const QString text = item->text();
        if (fm.horizontalAdvance(text) <= room)
            continue;
        item->setToolTip(text);
        if (elide)
            item->setText(fm.elidedText(text, Qt::ElideMiddle, room));
    }
}

}  // namespace

CSelDirDlg::CSelDirDlg(QWidget* parent) : CSelDirDlg(StartPlaces(), parent) {}

CSelDirDlg::CSelDirDlg(std::vector<CSelDirPlace> places, QWidget* parent) : QDialog(parent), m_model(std::move(places))
{
    if (const res::DialogTemplate* tmpl = res::FindDialogTemplate(res::IDD_SELDIR))
        BuildDialogInto(this, *tmpl);
    setObjectName(QStringLiteral("selDirDialog"));
    m_editDir = DialogControl<QLineEdit>(this, res::IDC_SELDIR_PATH);
    m_listDrives = DialogControl<QListWidget>(this, res::IDC_SELDIR_DRIVES);
    m_listDirs = DialogControl<QListWidget>(this, res::IDC_SELDIR_DIRS);
    m_listFiles = DialogControl<QListWidget>(this, res::IDC_SELDIR_FILES);
    for (QListWidget* list : {m_listDirs, m_listFiles})
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_listDrives->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // its entries are shortened instead
    connect(m_listDrives, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDblclkDriveList(m_listDrives->row(item)); });
    connect(m_listDirs, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnDblclkDirList(m_listDirs->row(item)); });
}

void CSelDirDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    // The whole window, frame and all, in the middle of the dialog that
    // opened it, or of the screen.
    CenterWindowOn(this, parentWidget());
    m_model.Open(m_strDir, LastChosenFolder());
    ShowModel(true);
}

void CSelDirDlg::ShowModel(bool drives)
{
    if (drives) {
        std::vector<std::string> entries;
        for (std::size_t i = 0; i < m_model.Places().size(); ++i)
            entries.push_back(m_model.PlaceEntry(i));
        Fill(m_listDrives, entries, true);
        for (int i = 0; i < m_listDrives->count(); ++i) {  // where each place is
            QListWidgetItem* item = m_listDrives->item(i);
            const QString path = FromPath(m_model.Places()[static_cast<std::size_t>(i)].path);
            item->setToolTip(item->toolTip().isEmpty() ? path : item->toolTip() + QLatin1Char('\n') + path);
        }
    }
    Fill(m_listDirs, m_model.DirEntries());
    Fill(m_listFiles, m_model.FileEntries());
    m_strDir = m_model.GetDir();
    m_strShown = FromPath(m_strDir);
    m_editDir->setText(m_strShown);
}

void CSelDirDlg::OnDblclkDriveList(int row)
{
    if (row >= 0 && m_model.OpenPlace(static_cast<std::size_t>(row)))
        ShowModel(false);
}

void CSelDirDlg::OnDblclkDirList(int row)
{
    if (row >= 0 && m_model.OpenDirEntry(static_cast<std::size_t>(row)))
        ShowModel(false);
}

void CSelDirDlg::accept()
{
    // The model's bytes while the edit shows them, so a name that is not
    // valid in the file system's encoding survives; typed text otherwise.
    const QString text = m_editDir->text();
    m_strDir = text == m_strShown ? m_model.GetDir() : ToPath(text);
    QDialog::accept();
}

}  // namespace tabrel
