import QtQuick
import QtQuick.Layouts
import Mirvo.Ui

// Library cards in two equal columns, 12 px apart.
GridLayout {
    id: grid
    property var cards: []
    property var activeLibraryId
    property string language
    signal activated(int id)
    signal viewRequested(int id)
    signal deleteRequested(var card)

    columns: 2
    columnSpacing: 12
    rowSpacing: 12

    Repeater {
        model: grid.cards
        delegate: LibraryCard {
            required property var modelData
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            entry: modelData
            active: grid.activeLibraryId === modelData.id
            language: grid.language
            onActivated: grid.activated(modelData.id)
            onViewRequested: grid.viewRequested(modelData.id)
            onDeleteRequested: grid.deleteRequested(modelData)
        }
    }
}
