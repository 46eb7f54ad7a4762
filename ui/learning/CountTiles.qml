import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store

// The three counts of a library in one row: total, learned and due.
RowLayout {
    property var stats
    spacing: Theme.spaceMd

    StatTile {
        Layout.fillWidth: true
        value: stats ? NumberFormat.count(stats.total) : "…"
        label: "Total"
    }
    StatTile {
        Layout.fillWidth: true
        value: stats ? NumberFormat.count(stats.learned) : "…"
        label: "Learned"
        valueColor: Theme.accentSuccess
    }
    StatTile {
        Layout.fillWidth: true
        value: stats ? NumberFormat.count(stats.due) : "…"
        label: "Due now"
        valueColor: Theme.accentWarning
    }
}
