import QtQuick
import QtQuick.Layouts
import Mirvo.Shared

// The three counts of a library in one row: total, learned and due.
RowLayout {
    property var stats
    spacing: Theme.spaceMd

    StatTile {
        Layout.fillWidth: true
        value: stats ? stats.total : "…"
        label: "Total"
    }
    StatTile {
        Layout.fillWidth: true
        value: stats ? stats.learned : "…"
        label: "Learned"
        valueColor: Theme.accentSuccess
    }
    StatTile {
        Layout.fillWidth: true
        value: stats ? stats.due : "…"
        label: "Due now"
        valueColor: Theme.accentWarning
    }
}
