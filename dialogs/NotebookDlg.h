#pragma once
// The notebook window "単語帳": the words looked up, with their meaning,
// count, last sentence, text and date; sortable, filtered by a box; rows
// deleted or marked known; a double-click looks a word up again; the
// sentences of a word on demand; export for Anki and as CSV.

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

#include "notebook/NotebookStore.h"

class QLineEdit;
class QSortFilterProxyModel;
class QTableView;

namespace tabrel {

/// The words of a notebook store as a table. Reads the store again on
/// Reload(); edits go to the store at once.
class CNotebookModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Word, Meaning, Count, Sentence, Text, Date, ColumnCount };

    explicit CNotebookModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    /// Reads the words from the notebook again.
    void Reload();
    const NotebookWord& WordAt(int row) const { return m_words[static_cast<std::size_t>(row)]; }
    const std::vector<NotebookWord>& Words() const { return m_words; }

private:
    std::vector<NotebookWord> m_words;
};

class CNotebookDlg : public QDialog {
    Q_OBJECT
public:
    /// `lookUp` looks a word (code page 932) up again in the active window.
    explicit CNotebookDlg(std::function<void(const std::string&)> lookUp, QWidget* parent = nullptr);

    CNotebookModel& Model() { return *m_model; }
    QTableView& Table() { return *m_table; }

    /// Writes the notebook to `path` for Anki (or as CSV); false when it
    /// cannot be written.
    bool Export(const QString& path, bool anki);

private:
    std::vector<std::int64_t> SelectedIds() const;
    void DeleteSelected();
    void MarkSelectedKnown();
    void ShowSentences();
    void AskAndExport(bool anki);

    std::function<void(const std::string&)> m_lookUp;
    CNotebookModel* m_model;
    QSortFilterProxyModel* m_proxy;
    QTableView* m_table;
    QLineEdit* m_filter;
};

}  // namespace tabrel
