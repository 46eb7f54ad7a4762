import QtQuick
import QtQuick.Layouts
import Mirvo.Shared
import Mirvo.Ui

// The words of a library as a table: status, English, transcription, translation, and for
// custom libraries a trash can. Rows have one height, so the table builds only what shows.
Rectangle {
    id: table
    objectName: "word-table"
    property alias model: window.source
    property bool custom: false
    // The part of the table the page shows; only the rows there are built.
    property real viewTop: 0
    property real viewHeight: 800
    signal deleteRequested(int id)

    readonly property int rowHeight: 41
    readonly property real rowsHeight: window.total * rowHeight
    implicitHeight: header.height + rowsHeight + 2
    color: "transparent"
    border.color: Theme.border
    radius: Theme.radiusMd
    clip: true

    Rectangle {
        id: header
        x: 1
        y: 1
        width: parent.width - 2
        height: 40
        color: Theme.bgSecondary
        radius: Theme.radiusMd
        Rectangle { // square the lower corners
            anchors.bottom: parent.bottom
            width: parent.width
            height: parent.radius
            color: parent.color
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.border
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spaceMd
            spacing: 0
            Repeater {
                model: ["STATUS", "ENGLISH", "TRANSCRIPTION", "TRANSLATION"]
                delegate: AppText {
                    required property string modelData
                    Layout.preferredWidth: 1
                    Layout.fillWidth: true
                    text: modelData
                    textSize: Theme.textXs
                    font.weight: Font.Bold
                    font.letterSpacing: 0.6
                    color: Theme.textSecondary
                }
            }
            Item {
                visible: table.custom
                Layout.preferredWidth: 50
            }
        }
    }

    // Only the rows in the visible part are built: a window of the words, placed where
    // its first row belongs. Its rows keep their place through every reload, so the rows
    // on screen always are the words at that position.
    WordWindow {
        id: window
        readonly property real offset: Math.max(0, table.viewTop - header.height - 1)
        first: Math.floor(offset / table.rowHeight)
        size: Math.ceil(Math.max(table.viewHeight, table.rowHeight) / table.rowHeight) + 1
    }

    Column {
        objectName: "word-rows"
        x: 1
        y: header.height + 1 + window.first * table.rowHeight
        width: parent.width - 2
        Repeater {
            model: window
            delegate: WordRow {
                required property int position
                width: parent.width
                height: table.rowHeight
                custom: table.custom
                last: position === window.total - 1
                onDeleteRequested: id => table.deleteRequested(id)
            }
        }
    }
}
