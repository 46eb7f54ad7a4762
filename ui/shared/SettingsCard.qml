import QtQuick

// A framed group of settings: tertiary surface, large corners, hairline outline and
// 24 px of inner spacing around its content.
Rectangle {
    id: card
    default property alias content: body.data
    property real padding: Theme.spaceLg

    implicitHeight: body.childrenRect.height + 2 * padding
    color: Theme.bgTertiary
    radius: Theme.radiusLg
    border.color: Theme.border

    Item {
        id: body
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        height: childrenRect.height
    }
}
