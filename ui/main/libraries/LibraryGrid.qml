import QtQuick
import QtQuick.Layouts
import Mirvo.Ui

// Library cards in two equal columns, 12 px apart.
GridLayout {
    id: grid
    property LibraryCardModel cards
    property var activeLibraryId
    property string language
    signal activated(int id)
    signal viewRequested(int id)
    signal deleteRequested(int id, string name)

    columns: 2
    columnSpacing: 12
    rowSpacing: 12

    Repeater {
        model: grid.cards
        delegate: LibraryCard {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            active: grid.activeLibraryId === libraryId
            language: grid.language
            onActivated: grid.activated(libraryId)
            onViewRequested: grid.viewRequested(libraryId)
            onDeleteRequested: grid.deleteRequested(libraryId, name)
        }
    }
}
