/*
 * A flat list model over a vector of QStrings. append announces one row insertion per batch and
 * clear resets the model, so attached views update once per batch, not once per line.
 */
#include "app/log_list_model.h"

namespace tandorel::app {

int LogListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole) return {};
    return m_lines[static_cast<size_t>(index.row())];
}

void LogListModel::append(std::vector<QString> lines) {
    if (lines.empty()) return;
    const int first = rowCount();
    // The new rows run from first to first+n-1; three lines added after ten give rows 10 to 12.
    beginInsertRows({}, first, first + static_cast<int>(lines.size()) - 1);
    if (m_lines.empty()) {
        // Into an empty model the batch is moved whole, taking over its buffer.
        m_lines = std::move(lines);
    } else {
        m_lines.insert(m_lines.end(), std::make_move_iterator(lines.begin()),
                       std::make_move_iterator(lines.end()));
    }
    endInsertRows();
}

void LogListModel::clear() {
    if (m_lines.empty()) return;
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

}  // namespace tandorel::app
