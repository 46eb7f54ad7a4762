import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Store
import Mirvo.Learning

// The three counts of a library in one row: total, learned and due; "…" until loaded.
RowLayout {
    id: tiles
    property practiceStats stats
    property bool loaded: false
    spacing: Theme.spaceMd

    StatTile {
        Layout.fillWidth: true
        value: tiles.loaded ? NumberFormat.count(tiles.stats.total) : "…"
        label: "Total"
    }
    StatTile {
        Layout.fillWidth: true
        value: tiles.loaded ? NumberFormat.count(tiles.stats.learned) : "…"
        label: "Learned"
        valueColor: Theme.accentSuccess
    }
    StatTile {
        Layout.fillWidth: true
        value: tiles.loaded ? NumberFormat.count(tiles.stats.due) : "…"
        label: "Due now"
        valueColor: Theme.accentWarning
    }
}
