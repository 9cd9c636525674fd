#pragma once
// The lines of a run log as a list model: appending a batch costs what the batch costs,
// however many lines came before, and a view with uniform item sizes lays out the rows
// without measuring each one. Long steps log tens of thousands of lines.

#include <QAbstractListModel>
#include <QString>
#include <vector>

namespace tandorel::app {

class LogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void append(std::vector<QString> lines);
    void clear();

private:
    std::vector<QString> m_lines;
};

}  // namespace tandorel::app
