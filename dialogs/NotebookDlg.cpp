/*
 * CNotebookModel copies every word from the recorder's store on each Reload. The dialog shows that
 * copy through a sort and filter proxy, so every proxy index must be mapped back to a source row
 * before WordAt. Deleting or marking known writes to the store by word id, tells the recorder,
 * then emits CNotebookSignals::Changed; the model's Reload is connected to that signal, which is
 * how the table refreshes. Export writes the model's words to a file.
 */
#include "dialogs/NotebookDlg.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <set>

#include "document/NotebookRecord.h"
#include "notebook/NotebookExport.h"
#include "platform/AtomicFile.h"
#include "platform/Cp932.h"
#include "res/ErrorText.h"
#include "res/Resources.h"
#include "view/NotebookRecording.h"
#include "view/QtText.h"

namespace tabrel {

using namespace res;

namespace {

// The sentence with the word between 【 】.
QString MarkedSentence(const std::string& sentence, std::size_t offset, std::size_t length)
{
    // Offsets are byte offsets into the UTF-8 sentence. With no span, or a span past its end, the
    // sentence shows unmarked; a 10-byte sentence with offset 8 and length 3 is shown plainly.
    if (length == 0 || offset + length > sentence.size())
        return FromUtf8(sentence);
    // For "the cat sat" with offset 4 and length 3 this gives "the 【cat】 sat".
    return FromUtf8(sentence.substr(0, offset)) + QStringLiteral("【") + FromUtf8(sentence.substr(offset, length)) +
           QStringLiteral("】") + FromUtf8(sentence.substr(offset + length));
}

QString DateText(std::int64_t seconds)
{
    // The fixed-width format, largest unit first, makes the text sort in time order, which the
    // Date column relies on.
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// "description|pattern|..." as Qt's name filters.
QString NameFilters(int id)
{
    // Parts alternate description and pattern and are taken two at a time, dropping an odd last
    // part; "CSV|*.csv|All|*" gives "CSV (*.csv);;All (*)".
    const QStringList parts = LoadQString(id).split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')');
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

CNotebookModel::CNotebookModel(QObject* parent) : QAbstractTableModel(parent)
{
    Reload();
}

void CNotebookModel::Reload()
{
    // The reset brackets the swap so the proxy and view drop their old rows first; without a store
    // the table is left empty.
    beginResetModel();
    m_words.clear();
    if (CNotebookStore* store = CNotebookRecorder::Instance().Store())
        m_words = store->Words();
    endResetModel();
}

int CNotebookModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the root has rows.
    return parent.isValid() ? 0 : static_cast<int>(m_words.size());
}

int CNotebookModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CNotebookModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const NotebookWord& w = WordAt(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case Word:
            return FromUtf8(w.word);
        case Meaning:
            return FromUtf8(w.meaning);
        case Count:
            // Kept numeric so that sorting this column compares numbers, not text.
            return QVariant::fromValue<qlonglong>(w.count);
        case Sentence:
            return MarkedSentence(w.sentence, w.offset, w.length);
        case Text:
            return FromUtf8(w.textTitle);
        case Date:
            return DateText(w.lastTime);
        default:
            return {};
        }
    }
    // Known words are greyed in every column.
    if (role == Qt::ForegroundRole && w.status == WordStatus::Known)
        return QColor(Qt::gray);
    // Long columns repeat their text as a tool tip, so the marked sentence can be read in full.
    if (role == Qt::ToolTipRole && (index.column() == Meaning || index.column() == Sentence))
        return data(index, Qt::DisplayRole);
    return {};
}

QVariant CNotebookModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Header strings are consecutive ids in Column order; Count (section 2) reads
    // IDS_NOTEBOOK_COL_WORD + 2.
    return LoadQString(IDS_NOTEBOOK_COL_WORD + section);
}

CNotebookDlg::CNotebookDlg(std::function<void(const std::string&)> lookUp, QWidget* parent)
    : QDialog(parent), m_lookUp(std::move(lookUp))
{
    setObjectName(QStringLiteral("notebookDialog"));
    setWindowTitle(LoadQString(IDS_NOTEBOOK_TITLE));
    // The dialog deletes itself on close, so no pointer to it may be kept after that.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 420);

    m_model = new CNotebookModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    // Column -1 makes the filter match text in any column.
    m_proxy->setFilterKeyColumn(-1);
    m_proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_proxy->setSortCaseSensitivity(Qt::CaseInsensitive);

    m_filter = new QLineEdit(this);
    m_filter->setObjectName(QStringLiteral("notebookFilter"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, m_proxy, &QSortFilterProxyModel::setFilterFixedString);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("notebookTable"));
    m_table->setModel(m_proxy);
    m_table->setSortingEnabled(true);
    m_table->sortByColumn(CNotebookModel::Date, Qt::DescendingOrder);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Sorting and filtering reorder rows, so the view's index is mapped to the source row; the
    // word goes to the callback converted from UTF-8 to code page 932.
    connect(m_table, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_lookUp && index.isValid())
            m_lookUp(Utf8ToCp932(m_model->WordAt(m_proxy->mapToSource(index).row()).word));
    });

    auto button = [this](int textId, const char* name, auto slot) {
        auto* b = new QPushButton(LoadQString(textId), this);
        b->setObjectName(QString::fromLatin1(name));
        // Not auto-default, so none of these buttons becomes the default that Enter would press.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button(IDS_NOTEBOOK_SENTENCES, "notebookSentences", [this] { ShowSentences(); }));
    buttons->addWidget(button(IDS_NOTEBOOK_KNOWN, "notebookKnown", [this] { MarkSelectedKnown(); }));
    buttons->addWidget(button(IDS_NOTEBOOK_DELETE, "notebookDelete", [this] { DeleteSelected(); }));
    buttons->addStretch(1);
    buttons->addWidget(button(IDS_NOTEBOOK_EXPORT_ANKI, "notebookAnki", [this] { AskAndExport(true); }));
    buttons->addWidget(button(IDS_NOTEBOOK_EXPORT_CSV, "notebookCsv", [this] { AskAndExport(false); }));

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(LoadQString(IDS_NOTEBOOK_FILTER), this));
    filterRow->addWidget(m_filter, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    // New look-ups show up while the window is open.
    connect(&CNotebookSignals::Instance(), &CNotebookSignals::Changed, m_model, &CNotebookModel::Reload);
}

std::vector<std::int64_t> CNotebookDlg::SelectedIds() const
{
    // The selection holds one index per cell, six per selected row, so the set keeps each id once.
    std::set<std::int64_t> ids;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes())
        ids.insert(m_model->WordAt(m_proxy->mapToSource(index).row()).id);
    return {ids.begin(), ids.end()};
}

void CNotebookDlg::DeleteSelected()
{
    CNotebookStore* store = CNotebookRecorder::Instance().Store();
    if (!store)
        return;
    for (std::int64_t id : SelectedIds())
        store->DeleteWord(id);
    // The Changed signal reloads this model, so rows and references taken from it before this
    // point no longer hold.
    CNotebookRecorder::Instance().Changed();
    emit CNotebookSignals::Instance().Changed();
}

void CNotebookDlg::MarkSelectedKnown()
{
    CNotebookStore* store = CNotebookRecorder::Instance().Store();
    if (!store)
        return;
    for (std::int64_t id : SelectedIds())
        store->SetStatus(id, WordStatus::Known);
    CNotebookRecorder::Instance().Changed();
    emit CNotebookSignals::Instance().Changed();
}

void CNotebookDlg::ShowSentences()
{
    const QModelIndex current = m_table->currentIndex();
    CNotebookStore* store = CNotebookRecorder::Instance().Store();
    // Acts on the current row only; nothing happens without one or without a store.
    if (!current.isValid() || !store)
        return;
    const NotebookWord& w = m_model->WordAt(m_proxy->mapToSource(current).row());
    QDialog box(this);
    box.setObjectName(QStringLiteral("notebookSentencesDialog"));
    box.setWindowTitle(LoadQString(IDS_NOTEBOOK_SENTENCES_TITLE).replace(QStringLiteral("%1"), FromUtf8(w.word)));
    auto* list = new QListWidget(&box);
    list->setObjectName(QStringLiteral("notebookSentenceList"));
    list->setWordWrap(true);
    for (const NotebookSentence& s : store->Sentences(w.id)) {
        // An entry without a sentence shows its written text instead.
        QString line = s.sentence.empty() ? FromUtf8(s.written) : MarkedSentence(s.sentence, s.offset, s.length);
        if (!s.textTitle.empty())
            line += QStringLiteral("  — ") + FromUtf8(s.textTitle);
        // Each line reads date, sentence, then the text's title after a dash when there is one.
        list->addItem(DateText(s.time) + QStringLiteral("  ") + line);
    }
    auto* layout = new QVBoxLayout(&box);
    layout->addWidget(list);
    box.resize(600, 300);
    box.exec();
}

bool CNotebookDlg::Export(const QString& path, bool anki)
{
    // All words the model holds are exported, whatever the filter or selection shows.
    const std::string content = anki ? ExportAnki(m_model->Words(), AnkiIpa()) : ExportCsv(m_model->Words());
    return WriteFileAtomically(path.toStdString(), content);
}

void CNotebookDlg::AskAndExport(bool anki)
{
    QFileDialog dialog(this, LoadQString(anki ? IDS_NOTEBOOK_EXPORT_ANKI : IDS_NOTEBOOK_EXPORT_CSV));
    dialog.setObjectName(QStringLiteral("notebookExportDialog"));
    // Qt's own file dialog rather than the platform's.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(NameFilters(anki ? IDS_NOTEBOOK_ANKI_FILTER : IDS_NOTEBOOK_CSV_FILTER));
    // The suffix is added only when the chosen name has none.
    dialog.setDefaultSuffix(anki ? QStringLiteral("txt") : QStringLiteral("csv"));
    // Cancelled, or no file chosen: nothing is written.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!Export(path, anki))
        QMessageBox::warning(this, windowTitle(), LoadQString(IDS_NOTEBOOK_EXPORT_FAILED).replace(QStringLiteral("%1"), path));
}

}  // namespace tabrel
