/*
 * Supplies the window's German phrases as "number=text" lines, numbered 1 to 49 in order, so
 * element i holds phrase i + 1.
 */
#include "app/window_phrase_lists.h"

namespace brindle {

// Phrase 4 keeps "der Mod wird" together with no-break spaces. Phrases 25
// and 38 were never translated and stay in Russian and English, and the
// last three lines carry blanks around their "=", which become part of
// their texts.
std::vector<std::u16string> GermanWindowPhrases() {
    // A fresh vector is built on each call. Adjacent literals, as in phrases 17, 31 and 46, join
    // into one element. In phrase 46 the "\\n" puts a backslash followed by n into the text, not a
    // line break. Phrases 17 and 36 begin with a blank after their "=", and phrases 47 and 48 also
    // end with a blank. Phrase 34 ends with a quotation mark left open.
    return {
        u"1=Wählen Sie den Ordner mit dem installierten Spiel:",
        u"2=manuell",
        u"3=automatisch",
        u"4=Bitte warten, der\u00A0Mod\u00A0wird installiert...",
        u"5=Fertig",
        u"6=Unsere Toolbar installieren",
        u"7=(mehr Info)",
        u"8=Tessaly zu den Favoriten hinzufügen",
        u"9=Eine Tessaly-Verknüpfung auf dem Desktop anlegen",
        u"10=Installation erfolgreich abgeschlossen! Viel Spaß beim Spielen!",
        u"11=Installation fehlgeschlagen!",
        u"12=Installieren",
        u"13=Beenden",
        u"14=Durchsuchen",
        u"15=Merken",
        u"16=Installationsart",
        u"17= Diese Modifikation wurde von den Tessaly-Moderatoren nicht geprüft. Funktionsfähigkeit und "
        u"Sicherheit der Modifikation können nicht garantiert werden!",
        u"18=Klicken Sie, um die Sprache zu ändern",
        u"19=entfernen",
        u"20=Entfernen erfolgreich abgeschlossen! Viel Spaß beim Spielen!",
        u"21=Entfernen fehlgeschlagen!",
        u"22=Der ausgewählte Ordner enthält kein GTA San Andreas!",
        u"23=Achtung! Um die Modifikation zu installieren, beenden Sie bitte das Spiel!",
        u"24=Achtung! Um die Modifikation zu entfernen, beenden Sie bitte das Spiel!",
        u"25=Откат предыдущих действий...",
        u"26=Achtung!",
        u"27=Wählen Sie einen Ordner für die manuelle Installation",
        u"28=Für die Installation der Toolbar ist eine aktive Internetverbindung erforderlich...",
        u"29=Fehler!",
        u"30=Weiter",
        u"31=Bei allen Fragen zur Installation von Mods und zur Nutzung des Programms können Sie uns "
        u"kontaktieren:",
        u"32=Forum",
        u"33=Feedback",
        u"34=Um diese Mod zu entfernen, gehen Sie zu \"Start\" → \"Alle Programme\" im Ordner Tessaly → \"",
        u"35=Installation:",
        u"36= \"Start\" → \"Alle Programme\"",
        u"37=Besuchen Sie uns wieder! Wir freuen uns, Sie wieder auf unserer Website zu sehen!",
        u"38=Uninstalling:",
        u"39=Bitte warten, die Mod wird entfernt...",
        u"40=Installation der Partnersoftware",
        u"41=Vollständige Installation (empfohlen)",
        u"42=Benutzerdefinierte Installation",
        u"43=Abschluss der Installation",
        u"44=Abschluss der Deinstallation",
        u"45=In die Zwischenablage kopieren",
        u"46=Eine andere Installation läuft gerade.\\nWarten Sie, bis sie abgeschlossen ist, und versuchen Sie "
        u"es erneut.",
        u"47 = Klicken Sie auf die Schaltflache, um die Mod zu entfernen. ",
        u"48 = Vielleicht wurde das Spiel verschoben. Geben Sie einen neuen Pfad zum Spiel an. ",
        u"49 = Der Ordner kann nicht erstellt werden. Geben Sie einen korrekten Pfad an!",
    };
}

}  // namespace brindle
