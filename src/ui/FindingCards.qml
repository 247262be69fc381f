import QtQuick
import Lullwick

// An analysis's findings, one card each; none, and no height, before the first analysis.
// The stall report's card carries the decode controls. A card is made inside this
// column, its parent from the start, and takes the stall's controls and the controller
// from here.
Column {
    id: cards
    required property ContentController controller
    required property restartValue screen

    spacing: Theme.blockSpacing
    Accessible.role: Accessible.List
    Accessible.name: controller.texts.findings
    Repeater {
        model: cards.screen.showsAnalysis ? cards.screen.cards : []
        delegate: FindingCard {
            required property findingCardValue modelData
            required property int index
            readonly property FindingCards findings: parent as FindingCards
            objectName: "findingCard" + index
            width: findings.width
            finding: modelData
            stall: findings.screen.stall
            controller: findings.controller
        }
    }
}
