<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CoreWords</name>
    <message>
        <source>Input plaintext is empty.</source>
        <translation>Der Klartext ist leer.</translation>
    </message>
    <message>
        <source>Wrong size of encrypted message.</source>
        <translation>Die verschlüsselte Nachricht hat eine falsche Länge.</translation>
    </message>
    <message>
        <source>Decrypted message does not seem to be valid.</source>
        <translation>Die entschlüsselte Nachricht scheint nicht gültig zu sein.</translation>
    </message>
    <message>
        <source>Decrypted message contains %1 characters.</source>
        <translation>Die entschlüsselte Nachricht enthält %1 Zeichen.</translation>
    </message>
    <message>
        <source>The Encryption page does not hold encrypted text. Press Encrypt first, or untick Use encrypted text.</source>
        <translation>Die Seite „Verschlüsselung“ enthält keinen verschlüsselten Text. Drücken Sie zuerst „Verschlüsseln“, oder entfernen Sie das Häkchen bei „Verschlüsselten Text verwenden“.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is larger than 1 MiB.</source>
        <translation>Die Zustandsdatei „%1“ ist größer als 1 MiB.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is not UTF-8 text.</source>
        <translation>Die Zustandsdatei „%1“ ist kein UTF-8-Text.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; holds no state text: its [PasswordState] line is missing.</source>
        <translation>Die Zustandsdatei „%1“ enthält keinen Zustandstext: Ihr fehlt die Zeile [PasswordState].</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; does not exist.</source>
        <translation>Die Zustandsdatei „%1“ existiert nicht.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; cannot be read: permission denied.</source>
        <translation>Die Zustandsdatei „%1“ kann nicht gelesen werden: Zugriff verweigert.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; cannot be read: %2.</source>
        <translation>Die Zustandsdatei „%1“ kann nicht gelesen werden: %2.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is a folder, not a file.</source>
        <translation>Die Zustandsdatei „%1“ ist ein Ordner, keine Datei.</translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is not a regular file.</source>
        <translation>Die Zustandsdatei „%1“ ist keine gewöhnliche Datei.</translation>
    </message>
    <message>
        <source>The clipboard text is larger than 1 MiB.</source>
        <translation>Der Text in der Zwischenablage ist größer als 1 MiB.</translation>
    </message>
    <message>
        <source>The clipboard text is not UTF-8 text.</source>
        <translation>Der Text in der Zwischenablage ist kein UTF-8-Text.</translation>
    </message>
    <message>
        <source>The clipboard text holds no state text: its [PasswordState] line is missing.</source>
        <translation>Der Text in der Zwischenablage ist kein Zustandstext: Ihm fehlt die Zeile [PasswordState].</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation>„%1“ ist keine gültige Gleitkommazahl.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date</source>
        <translation>„%1“ ist kein gültiges Datum.</translation>
    </message>
    <message>
        <source>A hidden message starting at the top is plain to see</source>
        <translation>Eine Nachricht, die oben im Bild beginnt, ist deutlich zu erkennen</translation>
    </message>
    <message>
        <source>A detector would suspect a hidden message (about %1 % of the samples by weighted stego, %2 % by sample pairs)</source>
        <translation>Ein Detektor würde eine versteckte Nachricht vermuten (etwa %1 % der Werte nach der gewichteten Stego-Schätzung, %2 % nach den Wertepaaren)</translation>
    </message>
    <message>
        <source>Looks like an untouched picture</source>
        <translation>Das Bild wirkt unberührt</translation>
    </message>
    <message>
        <source>Cannot judge this picture: %1</source>
        <translation>Dieses Bild lässt sich nicht beurteilen: %1</translation>
    </message>
    <message>
        <source>too small</source>
        <translation>zu klein</translation>
    </message>
    <message>
        <source>too few grey levels, as in a palette or 1-bit picture</source>
        <translation>zu wenige Graustufen, wie in einem Paletten- oder 1-Bit-Bild</translation>
    </message>
    <message>
        <source>no structure for the predictor</source>
        <translation>keine Struktur für die Vorhersage</translation>
    </message>
    <message>
        <source>A trained detector would be right about %1 % of the time</source>
        <translation>Ein trainierter Detektor läge in etwa %1 % der Fälle richtig</translation>
    </message>
    <message>
        <source>weighted stego R %1 G %2 B %3</source>
        <translation>gewichtete Stego-Schätzung R %1 G %2 B %3</translation>
    </message>
    <message>
        <source>sample pairs R %1 G %2 B %3, chi-square span %4</source>
        <translation>Wertepaare R %1 G %2 B %3, Chi-Quadrat-Spanne %4</translation>
    </message>
    <message>
        <source>encrypted message is empty.</source>
        <translation>Die verschlüsselte Nachricht ist leer.</translation>
    </message>
    <message>
        <source>Cannot judge this picture</source>
        <translation>Dieses Bild lässt sich nicht beurteilen</translation>
    </message>
    <message>
        <source>the file cannot be read back (%1)</source>
        <translation>die Datei lässt sich nicht wieder lesen (%1)</translation>
    </message>
    <message>
        <source>the written file does not give the picture back: %1</source>
        <translation>die geschriebene Datei gibt das Bild nicht zurück: %1</translation>
    </message>
    <message>
        <source>it gives back %1 x %2 pixels instead of %3 x %4</source>
        <translation>sie gibt %1 x %2 Pixel statt %3 x %4 zurück</translation>
    </message>
    <message>
        <source>it gives back other colours than were written, the first at pixel %1, %2</source>
        <translation>sie gibt andere Farben zurück als geschrieben, die erste bei Pixel %1, %2</translation>
    </message>
    <message>
        <source>there is not enough memory to read it back</source>
        <translation>der Speicher reicht nicht, um sie wieder zu lesen</translation>
    </message>
    <message>
        <source>Cannot load picture &quot;%1&quot;: %2.</source>
        <translation>Das Bild „%1“ kann nicht geladen werden: %2.</translation>
    </message>
    <message>
        <source>Cannot save picture &quot;%1&quot;: %2.</source>
        <translation>Das Bild „%1“ kann nicht gespeichert werden: %2.</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>the file cannot be opened (%1)</source>
        <translation>die Datei lässt sich nicht öffnen (%1)</translation>
    </message>
    <message>
        <source>the name has no extension and the content is not a known picture format</source>
        <translation>der Name hat keine Endung, und der Inhalt ist kein bekanntes Bildformat</translation>
    </message>
    <message>
        <source>no reader for the extension &quot;.%1&quot;</source>
        <translation>für die Endung „.%1“ gibt es kein Lesemodul</translation>
    </message>
    <message>
        <source>the %1 reader says &quot;%2&quot;</source>
        <translation>das %1-Lesemodul meldet „%2“</translation>
    </message>
    <message>
        <source>it is too big: %1 x %2 pixels need %3 MB, more than the %4 MB a picture may take</source>
        <translation>es ist zu groß: %1 × %2 Pixel brauchen %3 MB, mehr als die %4 MB, die ein Bild belegen darf</translation>
    </message>
    <message>
        <source>there is not enough memory for %1 x %2 pixels</source>
        <translation>der Speicher reicht nicht für %1 × %2 Pixel</translation>
    </message>
    <message>
        <source>the picture could not be converted to 8-bit RGB</source>
        <translation>das Bild ließ sich nicht in 8-Bit-RGB umwandeln</translation>
    </message>
    <message>
        <source>the file is truncated or damaged</source>
        <translation>die Datei ist abgeschnitten oder beschädigt</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file exists</source>
        <translation>die Datei existiert bereits</translation>
    </message>
    <message>
        <source>the picture is too big for a BMP file</source>
        <translation>das Bild ist zu groß für eine BMP-Datei</translation>
    </message>
    <message>
        <source>the PNG data could not be written</source>
        <translation>die PNG-Daten ließen sich nicht schreiben</translation>
    </message>
    <message>
        <source>there is not enough memory</source>
        <translation>der Speicher reicht nicht</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>Auf dem Datenträger ist kein Platz mehr</translation>
    </message>
    <message>
        <source>there is no picture to save</source>
        <translation>es gibt kein Bild zum Speichern</translation>
    </message>
    <message>
        <source>the %1 writer has no open device to write to</source>
        <translation>das %1-Schreibmodul hat kein geöffnetes Ziel zum Schreiben</translation>
    </message>
    <message>
        <source>writing %1 failed (%2)</source>
        <translation>das Schreiben als %1 ist fehlgeschlagen (%2)</translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; does not exist</source>
        <translation>der Ordner „%1“ existiert nicht</translation>
    </message>
    <message>
        <source>the name has no extension to choose a writer by</source>
        <translation>der Name hat keine Endung, nach der sich ein Schreibmodul wählen ließe</translation>
    </message>
    <message>
        <source>no writer for the extension &quot;.%1&quot;</source>
        <translation>für die Endung „.%1“ gibt es kein Schreibmodul</translation>
    </message>
    <message>
        <source>it is too big: the file has %1 MB, more than the %2 MB a picture may take</source>
        <translation>es ist zu groß: die Datei hat %1 MB, mehr als die %2 MB, die ein Bild belegen darf</translation>
    </message>
    <message>
        <source>Filename refers to a directory</source>
        <translation>der Dateiname verweist auf einen Ordner</translation>
    </message>
    <message>
        <source>the bands came out of order</source>
        <translation>die Streifen kamen in falscher Reihenfolge</translation>
    </message>
    <message>
        <source>the compressor had too little room</source>
        <translation>dem Kompressor fehlte der Platz</translation>
    </message>
    <message>
        <source>the compressed band could not be joined to the next</source>
        <translation>der komprimierte Streifen ließ sich nicht an den nächsten anfügen</translation>
    </message>
    <message>
        <source>the written file cannot be read back (%1)</source>
        <translation>die geschriebene Datei lässt sich nicht wieder lesen (%1)</translation>
    </message>
</context>
<context>
    <name>DiaryCaptions</name>
    <message>
        <source>I feel fine</source>
        <translation>Mir geht es gut</translation>
    </message>
    <message>
        <source>I feel terrific</source>
        <translation>Mir geht es großartig</translation>
    </message>
    <message>
        <source>sleepy</source>
        <translation>schläfrig</translation>
    </message>
    <message>
        <source>tired</source>
        <translation>müde</translation>
    </message>
    <message>
        <source>Jogging</source>
        <translation>Joggen</translation>
    </message>
    <message>
        <source>ride a bike</source>
        <translation>Rad fahren</translation>
    </message>
    <message>
        <source>gym</source>
        <translation>Fitnessstudio</translation>
    </message>
    <message>
        <source>swimming pool</source>
        <translation>Schwimmbad</translation>
    </message>
    <message>
        <source>yoga</source>
        <translation>Yoga</translation>
    </message>
    <message>
        <source>couldn&apos;t sleep</source>
        <translation>konnte nicht schlafen</translation>
    </message>
    <message>
        <source>headache</source>
        <translation>Kopfschmerzen</translation>
    </message>
    <message>
        <source>sick</source>
        <translation>krank</translation>
    </message>
    <message>
        <source>sore throat</source>
        <translation>Halsschmerzen</translation>
    </message>
    <message>
        <source>just cold</source>
        <translation>nur erkältet</translation>
    </message>
    <message>
        <source>cough</source>
        <translation>Husten</translation>
    </message>
    <message>
        <source>running nose</source>
        <translation>Schnupfen</translation>
    </message>
    <message>
        <source>Dizziness</source>
        <translation>Schwindel</translation>
    </message>
    <message>
        <source>hungry</source>
        <translation>hungrig</translation>
    </message>
    <message>
        <source>sunshine</source>
        <translation>Sonnenschein</translation>
    </message>
    <message>
        <source>windy</source>
        <translation>windig</translation>
    </message>
    <message>
        <source>clouds</source>
        <translation>Wolken</translation>
    </message>
    <message>
        <source>nice breeze</source>
        <translation>angenehme Brise</translation>
    </message>
    <message>
        <source>gusts of wind</source>
        <translation>Windböen</translation>
    </message>
    <message>
        <source>rain</source>
        <translation>Regen</translation>
    </message>
    <message>
        <source>downpour</source>
        <translation>Platzregen</translation>
    </message>
    <message>
        <source>cold</source>
        <translation>kalt</translation>
    </message>
    <message>
        <source>freezing</source>
        <translation>eisig</translation>
    </message>
    <message>
        <source>warm</source>
        <translation>warm</translation>
    </message>
    <message>
        <source>Hot</source>
        <translation>heiß</translation>
    </message>
    <message>
        <source>Fahrenheit</source>
        <translation>Fahrenheit</translation>
    </message>
    <message>
        <source>snow</source>
        <translation>Schnee</translation>
    </message>
    <message>
        <source>hail</source>
        <translation>Hagel</translation>
    </message>
    <message>
        <source>heavy clouds</source>
        <translation>dichte Wolken</translation>
    </message>
    <message>
        <source>stormy clouds</source>
        <translation>Gewitterwolken</translation>
    </message>
    <message>
        <source>storm</source>
        <translation>Sturm</translation>
    </message>
    <message>
        <source>rainbow</source>
        <translation>Regenbogen</translation>
    </message>
    <message>
        <source>tranquility</source>
        <translation>Stille</translation>
    </message>
    <message>
        <source>have seen a velbrant</source>
        <translation>einen Velbrant gesehen</translation>
    </message>
    <message>
        <source>rabbit</source>
        <translation>Kaninchen</translation>
    </message>
    <message>
        <source>rat</source>
        <translation>Ratte</translation>
    </message>
    <message>
        <source>fox</source>
        <translation>Fuchs</translation>
    </message>
    <message>
        <source>dog</source>
        <translation>Hund</translation>
    </message>
    <message>
        <source>other people</source>
        <translation>andere Leute</translation>
    </message>
    <message>
        <source>fallen tree</source>
        <translation>umgestürzter Baum</translation>
    </message>
    <message>
        <source>puddles</source>
        <translation>Pfützen</translation>
    </message>
    <message>
        <source>mud</source>
        <translation>Matsch</translation>
    </message>
    <message>
        <source>stream</source>
        <translation>Bach</translation>
    </message>
    <message>
        <source>river</source>
        <translation>Fluss</translation>
    </message>
    <message>
        <source>lake</source>
        <translation>See</translation>
    </message>
    <message>
        <source>creek</source>
        <translation>Rinnsal</translation>
    </message>
    <message>
        <source>fishing</source>
        <translation>Angeln</translation>
    </message>
    <message>
        <source>watching birds</source>
        <translation>Vögel beobachten</translation>
    </message>
    <message>
        <source>hunting</source>
        <translation>Jagd</translation>
    </message>
    <message>
        <source>deer</source>
        <translation>Reh</translation>
    </message>
    <message>
        <source>small game</source>
        <translation>Niederwild</translation>
    </message>
    <message>
        <source>use calendar</source>
        <translation>Kalender verwenden</translation>
    </message>
    <message>
        <source>tomorrow</source>
        <translation>morgen</translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation>gestern</translation>
    </message>
    <message>
        <source>birthday</source>
        <translation>Geburtstag</translation>
    </message>
    <message>
        <source>anniversary</source>
        <translation>Jahrestag</translation>
    </message>
    <message>
        <source>holiday</source>
        <translation>Feiertag</translation>
    </message>
    <message>
        <source>time off</source>
        <translation>Urlaub</translation>
    </message>
    <message>
        <source>mother</source>
        <translation>Mutter</translation>
    </message>
    <message>
        <source>father</source>
        <translation>Vater</translation>
    </message>
    <message>
        <source>sister</source>
        <translation>Schwester</translation>
    </message>
    <message>
        <source>brother</source>
        <translation>Bruder</translation>
    </message>
    <message>
        <source>uncle</source>
        <translation>Onkel</translation>
    </message>
    <message>
        <source>aunt</source>
        <translation>Tante</translation>
    </message>
    <message>
        <source>cousin</source>
        <translation>Cousin</translation>
    </message>
    <message>
        <source>friend</source>
        <translation>Freund</translation>
    </message>
    <message>
        <source>seeds</source>
        <translation>Saatgut</translation>
    </message>
    <message>
        <source>seedlings</source>
        <translation>Setzlinge</translation>
    </message>
    <message>
        <source>pruning scissors</source>
        <translation>Gartenschere</translation>
    </message>
    <message>
        <source>slugs</source>
        <translation>Nacktschnecken</translation>
    </message>
    <message>
        <source>raised beds</source>
        <translation>Hochbeete</translation>
    </message>
    <message>
        <source>planters</source>
        <translation>Pflanzkübel</translation>
    </message>
    <message>
        <source>bucket</source>
        <translation>Eimer</translation>
    </message>
    <message>
        <source>apples</source>
        <translation>Äpfel</translation>
    </message>
    <message>
        <source>blackberry</source>
        <translation>Brombeere</translation>
    </message>
    <message>
        <source>raspberry</source>
        <translation>Himbeere</translation>
    </message>
    <message>
        <source>strawberry</source>
        <translation>Erdbeere</translation>
    </message>
    <message>
        <source>tomatoes</source>
        <translation>Tomaten</translation>
    </message>
    <message>
        <source>potatoes</source>
        <translation>Kartoffeln</translation>
    </message>
    <message>
        <source>flowers</source>
        <translation>Blumen</translation>
    </message>
    <message>
        <source>shed</source>
        <translation>Schuppen</translation>
    </message>
    <message>
        <source>soil</source>
        <translation>Erde</translation>
    </message>
    <message>
        <source>compost</source>
        <translation>Kompost</translation>
    </message>
    <message>
        <source>polytunnel</source>
        <translation>Folientunnel</translation>
    </message>
    <message>
        <source>greenhouse</source>
        <translation>Gewächshaus</translation>
    </message>
    <message>
        <source>tools</source>
        <translation>Werkzeug</translation>
    </message>
    <message>
        <source>earthquake</source>
        <translation>Erdbeben</translation>
    </message>
    <message>
        <source>volcano</source>
        <translation>Vulkan</translation>
    </message>
    <message>
        <source>tsunami</source>
        <translation>Tsunami</translation>
    </message>
    <message>
        <source>tornado</source>
        <translation>Tornado</translation>
    </message>
    <message>
        <source>accident</source>
        <translation>Unfall</translation>
    </message>
    <message>
        <source>bus</source>
        <translation>Bus</translation>
    </message>
    <message>
        <source>lorry</source>
        <translation>Lkw</translation>
    </message>
    <message>
        <source>fire</source>
        <translation>Brand</translation>
    </message>
    <message>
        <source>explosion</source>
        <translation>Explosion</translation>
    </message>
    <message>
        <source>riots</source>
        <translation>Krawalle</translation>
    </message>
    <message>
        <source>protests</source>
        <translation>Proteste</translation>
    </message>
    <message>
        <source>demonstration</source>
        <translation>Demonstration</translation>
    </message>
    <message>
        <source>collision</source>
        <translation>Zusammenstoß</translation>
    </message>
    <message>
        <source>car</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>hurricane</source>
        <translation>Hurrikan</translation>
    </message>
    <message>
        <source>scandal</source>
        <translation>Skandal</translation>
    </message>
    <message>
        <source>corruption</source>
        <translation>Korruption</translation>
    </message>
    <message>
        <source>gossip</source>
        <translation>Klatsch</translation>
    </message>
    <message>
        <source>hero</source>
        <translation>Held</translation>
    </message>
    <message>
        <source>charity</source>
        <translation>Wohltätigkeit</translation>
    </message>
    <message>
        <source>&amp;Well being</source>
        <translation>&amp;Befinden</translation>
    </message>
    <message>
        <source>Weathe&amp;r</source>
        <translation>&amp;Wetter</translation>
    </message>
    <message>
        <source>Park/&amp;Forest</source>
        <translation>P&amp;ark/Wald</translation>
    </message>
    <message>
        <source>&amp;Calendar</source>
        <translation>Kal&amp;ender</translation>
    </message>
    <message>
        <source>&amp;Garden</source>
        <translation>&amp;Garten</translation>
    </message>
    <message>
        <source>N&amp;ews</source>
        <translation>&amp;Nachrichten</translation>
    </message>
</context>
<context>
    <name>PictureDialogs</name>
    <message>
        <source>PNG image (*.png)</source>
        <translation>PNG-Bild (*.png)</translation>
    </message>
    <message>
        <source>BMP image (*.bmp)</source>
        <translation>BMP-Bild (*.bmp)</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>All files</source>
        <translation>Alle Dateien</translation>
    </message>
</context>
<context>
    <name>SteganoWords</name>
    <message>
        <source>Naive</source>
        <translation>Naiv</translation>
    </message>
    <message>
        <source>Random X</source>
        <translation>Random X</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>Adaptiv</translation>
    </message>
    <message>
        <source>Please load an image first.</source>
        <translation>Bitte laden Sie zuerst ein Bild.</translation>
    </message>
    <message>
        <source>Message is empty. There is nothing to insert into an image.</source>
        <translation>Die Nachricht ist leer. Es gibt nichts, was in ein Bild eingebettet werden könnte.</translation>
    </message>
    <message>
        <source>This image cannot carry the message with %1. Try another image, another message or another method.</source>
        <translation>Dieses Bild kann die Nachricht mit %1 nicht tragen. Versuchen Sie ein anderes Bild, eine andere Nachricht oder ein anderes Verfahren.</translation>
    </message>
    <message>
        <source>Message is too big to fit into an image: %1 bytes, at most %2 with %3.</source>
        <translation>Die Nachricht ist zu groß für das Bild: %1 Bytes; mit %3 passen höchstens %2.</translation>
    </message>
    <message>
        <source>Message has been successfully inserted.<byte value="xd"/>Message occupies %1% of an image.</source>
        <translation>Die Nachricht wurde erfolgreich eingebettet.<byte value="xd"/>Sie belegt %1 % des Bildes.</translation>
    </message>
    <message>
        <source>Secret message has been found.<byte value="xd"/>Plaintext message is %1 bytes long.<byte value="xd"/>Message occupies %2% of an image.</source>
        <translation>Eine geheime Nachricht wurde gefunden.<byte value="xd"/>Die Klartextnachricht ist %1 Bytes lang.<byte value="xd"/>Sie belegt %2 % des Bildes.</translation>
    </message>
    <message>
        <source>Secret message has been found.<byte value="xd"/>Encrypted message is %1 bytes long.<byte value="xd"/>Message occupies %2% of an image.</source>
        <translation>Eine geheime Nachricht wurde gefunden.<byte value="xd"/>Die verschlüsselte Nachricht ist %1 Bytes lang.<byte value="xd"/>Sie belegt %2 % des Bildes.</translation>
    </message>
    <message>
        <source>Secret message has been found.<byte value="xd"/> message is %1 bytes long.<byte value="xd"/>Message occupies %2% of an image.</source>
        <translation>Eine geheime Nachricht wurde gefunden.<byte value="xd"/>Die Nachricht ist %1 Bytes lang.<byte value="xd"/>Sie belegt %2 % des Bildes.</translation>
    </message>
    <message>
        <source>Image does not contain any message or a password is required.</source>
        <translation>Das Bild enthält keine Nachricht, oder es wird ein Passwort benötigt.</translation>
    </message>
    <message>
        <source>The message is longer than the %1 bytes recommended for Adaptive in this picture: a trained detector could find it.<byte value="xd"/>Hide it anyway?</source>
        <translation>Die Nachricht ist länger als die %1 Bytes, die für Adaptiv in diesem Bild empfohlen sind: ein trainierter Detektor könnte sie finden.<byte value="xd"/>Trotzdem verstecken?</translation>
    </message>
    <message>
        <source>%1, %2 bytes</source>
        <translation>%1, %2 Bytes</translation>
    </message>
    <message>
        <source>This picture already holds a hidden message (%1). Replace it?</source>
        <translation>Dieses Bild enthält bereits eine versteckte Nachricht (%1). Soll sie ersetzt werden?</translation>
    </message>
    <message>
        <source>No picture loaded</source>
        <translation>Kein Bild geladen</translation>
    </message>
    <message>
        <source>Picture: %1 x %2 pixels</source>
        <translation>Bild: %1 × %2 Pixel</translation>
    </message>
    <message>
        <source>Naive holds up to %1 bytes, Random X up to %2</source>
        <translation>Naiv fasst bis zu %1 Bytes, Random X bis zu %2</translation>
    </message>
    <message>
        <source>Adaptive holds up to %1 bytes, recommended up to %2</source>
        <translation>Adaptiv fasst bis zu %1 Bytes, empfohlen bis zu %2</translation>
    </message>
    <message>
        <source>Message: %1 byte, too big for %2 (at most %3)</source>
        <translation>Nachricht: %1 Byte, zu groß für %2 (höchstens %3)</translation>
    </message>
    <message>
        <source>Message: %1 bytes, too big for %2 (at most %3)</source>
        <translation>Nachricht: %1 Bytes, zu groß für %2 (höchstens %3)</translation>
    </message>
    <message>
        <source>Message: %1 byte, %2% of %3</source>
        <translation>Nachricht: %1 Byte, %2 % von %3</translation>
    </message>
    <message>
        <source>Message: %1 bytes, %2% of %3</source>
        <translation>Nachricht: %1 Bytes, %2 % von %3</translation>
    </message>
    <message>
        <source>Message: %1 byte</source>
        <translation>Nachricht: %1 Byte</translation>
    </message>
    <message>
        <source>Message: %1 bytes</source>
        <translation>Nachricht: %1 Bytes</translation>
    </message>
    <message>
        <source>no message is found in it</source>
        <translation>darin findet sich keine Nachricht</translation>
    </message>
    <message>
        <source>it gives back another message</source>
        <translation>sie gibt eine andere Nachricht zurück</translation>
    </message>
    <message>
        <source>There is no image to clear<byte value="xd"/>Please load an image first.</source>
        <translation>Es gibt kein Bild zum Löschen.<byte value="xd"/>Bitte laden Sie zuerst ein Bild.</translation>
    </message>
</context>
<context>
    <name>TVelbrantMainForm</name>
    <message>
        <source>Common phrase:</source>
        <translation>Gemeinsamer Satz:</translation>
    </message>
    <message>
        <source>Checksum:</source>
        <translation>Prüfsumme:</translation>
    </message>
    <message>
        <source>Checksum doesn&apos;t take part in password calculation. It is just for the user to validate/compare page information.</source>
        <translation>Die Prüfsumme geht nicht in das Passwort ein. Sie dient nur dazu, die Angaben einer Seite zu prüfen und zu vergleichen.</translation>
    </message>
    <message>
        <source>temperature:</source>
        <translation>Temperatur:</translation>
    </message>
    <message>
        <source>Verify temperature separately</source>
        <translation>Die Temperatur getrennt prüfen</translation>
    </message>
    <message>
        <source>Verify calendar date separately.</source>
        <translation>Das Kalenderdatum getrennt prüfen.</translation>
    </message>
    <message>
        <source>How many:</source>
        <translation>Wie viele:</translation>
    </message>
    <message>
        <source>Verify &quot;how many&quot; separately.</source>
        <translation>„Wie viele“ getrennt prüfen.</translation>
    </message>
    <message>
        <source>Default state</source>
        <translation>Grundzustand</translation>
    </message>
    <message>
        <source>Import state</source>
        <translation>Importieren</translation>
    </message>
    <message>
        <source>Take the state text from the clipboard</source>
        <translation>Den Zustandstext aus der Zwischenablage übernehmen</translation>
    </message>
    <message>
        <source>Export state</source>
        <translation>Exportieren</translation>
    </message>
    <message>
        <source>Put the state text on the clipboard</source>
        <translation>Den Zustandstext in die Zwischenablage legen</translation>
    </message>
    <message>
        <source>Save state</source>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>Write the state text to a file</source>
        <translation>Den Zustandstext in eine Datei schreiben</translation>
    </message>
    <message>
        <source>Load state</source>
        <translation>Laden</translation>
    </message>
    <message>
        <source>Read the state text from a file</source>
        <translation>Den Zustandstext aus einer Datei lesen</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>Password hex:</source>
        <translation>Passwort (hex):</translation>
    </message>
    <message>
        <source>Open text</source>
        <translation>Klartext</translation>
    </message>
    <message>
        <source>Method:</source>
        <translation>Verfahren:</translation>
    </message>
    <message>
        <source>Picture to open</source>
        <translation>Zu öffnendes Bild</translation>
    </message>
    <message>
        <source>Open image</source>
        <translation>Geöffnetes Bild</translation>
    </message>
    <message>
        <source>Save Image As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source> Algorithm: </source>
        <translation> Algorithmus: </translation>
    </message>
    <message>
        <source>Naive</source>
        <translation>Naiv</translation>
    </message>
    <message>
        <source>Random X</source>
        <translation>Random X</translation>
    </message>
    <message>
        <source> Text options: </source>
        <translation> Textoptionen: </translation>
    </message>
    <message>
        <source> Clear:  </source>
        <translation> Löschen:  </translation>
    </message>
    <message>
        <source>Clear to zero</source>
        <translation>Auf null setzen</translation>
    </message>
    <message>
        <source>Random clear</source>
        <translation>Zufällig füllen</translation>
    </message>
    <message>
        <source>Covert image</source>
        <translation>Verdecktes Bild</translation>
    </message>
    <message>
        <source>Display:</source>
        <translation>Anzeige:</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Farbe</translation>
    </message>
    <message>
        <source>There is no image to save<byte value="xd"/>Please load an image first.</source>
        <translation>Es gibt kein Bild zum Speichern.<byte value="xd"/>Bitte laden Sie zuerst ein Bild.</translation>
    </message>
    <message>
        <source>Velbrant Reva steganography program</source>
        <translation>Velbrant Reva – Steganografieprogramm</translation>
    </message>
    <message>
        <source>text files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>The state could not be saved to &quot;%1&quot;:<byte value="xd"/>%2</source>
        <translation>Der Zustand konnte nicht in „%1“ gespeichert werden:<byte value="xd"/>%2</translation>
    </message>
    <message>
        <source>The clipboard holds no text to import.</source>
        <translation>Die Zwischenablage enthält keinen Text zum Importieren.</translation>
    </message>
    <message>
        <source>Open picture</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>Bild speichern unter</translation>
    </message>
    <message>
        <source>Filename: <byte value="xd"/>%1<byte value="xd"/>will be saved in PNG format as:<byte value="xd"/>%2<byte value="xd"/>because %3 format is not supported.</source>
        <translation>Die Datei<byte value="xd"/>%1<byte value="xd"/>wird im PNG-Format gespeichert als:<byte value="xd"/>%2<byte value="xd"/>weil das Format %3 nicht unterstützt wird.</translation>
    </message>
    <message>
        <source>%1 already exists.<byte value="xd"/>Do you want to replace it?</source>
        <translation>%1 existiert bereits.<byte value="xd"/>Möchten Sie die Datei ersetzen?</translation>
    </message>
    <message>
        <source>Save covert image as</source>
        <translation>Verdecktes Bild speichern unter</translation>
    </message>
    <message>
        <source>Save state</source>
        <comment>dialog title</comment>
        <translation>Zustand speichern</translation>
    </message>
    <message>
        <source>Load state</source>
        <comment>dialog title</comment>
        <translation>Zustand laden</translation>
    </message>
    <message>
        <source>Copy the password; it leaves the clipboard after 30 seconds</source>
        <translation>Das Passwort kopieren; nach 30 Sekunden verschwindet es aus der Zwischenablage</translation>
    </message>
    <message>
        <source>&amp;Encrypt</source>
        <translation>&amp;Verschlüsseln</translation>
    </message>
    <message>
        <source>Encrypt the open text with the chosen method (Alt+E)</source>
        <translation>Den Klartext mit dem gewählten Verfahren verschlüsseln (Alt+V)</translation>
    </message>
    <message>
        <source>&amp;Decrypt</source>
        <translation>&amp;Entschlüsseln</translation>
    </message>
    <message>
        <source>Decrypt this text onto the Open text page (Alt+D)</source>
        <translation>Diesen Text auf die Seite „Klartext“ entschlüsseln (Alt+E)</translation>
    </message>
    <message>
        <source>Open a picture (Ctrl+O)</source>
        <translation>Ein Bild öffnen (Strg+O)</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Show the whole picture, scaled to the view (Ctrl+0)</source>
        <translation>Das ganze Bild zeigen, auf die Ansicht skaliert (Strg+0)</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>1:1</translation>
    </message>
    <message>
        <source>One screen pixel per picture pixel (Ctrl+1)</source>
        <translation>Ein Bildschirmpixel je Bildpixel (Strg+1)</translation>
    </message>
    <message>
        <source>Save the picture as PNG or BMP (Ctrl+S)</source>
        <translation>Das Bild als PNG oder BMP speichern (Strg+S)</translation>
    </message>
    <message>
        <source>&amp;Insert</source>
        <translation>Ein&amp;betten</translation>
    </message>
    <message>
        <source>Hide the message in the picture (Alt+I)</source>
        <translation>Die Nachricht im Bild verstecken (Alt+B)</translation>
    </message>
    <message>
        <source>E&amp;xtract</source>
        <translation>&amp;Auslesen</translation>
    </message>
    <message>
        <source>Look for a hidden message in the picture (Alt+X)</source>
        <translation>Im Bild nach einer versteckten Nachricht suchen (Alt+A)</translation>
    </message>
    <message>
        <source>Show the whole covert image, scaled to the view (Ctrl+0)</source>
        <translation>Das ganze verdeckte Bild zeigen, auf die Ansicht skaliert (Strg+0)</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 × %2 Pixel</translation>
    </message>
    <message>
        <source>password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>state</source>
        <translation>Zustandstext</translation>
    </message>
    <message>
        <source>Loaded %1: %2, %3</source>
        <translation>%1 geladen: %2, %3</translation>
    </message>
    <message>
        <source>transparency dropped</source>
        <translation>Transparenz entfernt</translation>
    </message>
    <message>
        <source>16-bit values rounded to 8</source>
        <translation>16-Bit-Werte auf 8 Bit gerundet</translation>
    </message>
    <message>
        <source>inserted %1 bytes with %2; not saved yet</source>
        <translation>%1 Bytes mit %2 eingebettet; noch nicht gespeichert</translation>
    </message>
    <message>
        <source>found a %1 message of %2 bytes</source>
        <translation>eine %1-Nachricht mit %2 Bytes gefunden</translation>
    </message>
    <message>
        <source>no message found</source>
        <translation>keine Nachricht gefunden</translation>
    </message>
    <message>
        <source>carrier bits cleared to zero; not saved yet</source>
        <translation>Trägerbits auf null gesetzt; noch nicht gespeichert</translation>
    </message>
    <message>
        <source>carrier bits randomly cleared; not saved yet</source>
        <translation>Trägerbits zufällig gefüllt; noch nicht gespeichert</translation>
    </message>
    <message>
        <source>saved as %1 (%2, %3)</source>
        <translation>gespeichert als %1 (%2, %3)</translation>
    </message>
    <message>
        <source>saved and checked: the message comes back from %1</source>
        <translation>gespeichert und geprüft: Die Nachricht lässt sich aus %1 wieder auslesen</translation>
    </message>
    <message>
        <source>not saved as %1: the message does not come back from the written file</source>
        <translation>nicht als %1 gespeichert: Die Nachricht lässt sich aus der geschriebenen Datei nicht wieder auslesen</translation>
    </message>
    <message>
        <source>The picture was not saved as %1: the hidden message does not come back from the written file: %2.<byte value="xd"/>%3<byte value="xd"/>Keep the window open and save it again, as PNG or BMP.</source>
        <translation>Das Bild wurde nicht als %1 gespeichert: Die versteckte Nachricht lässt sich aus der geschriebenen Datei nicht wieder auslesen: %2.<byte value="xd"/>%3<byte value="xd"/>Lassen Sie das Fenster offen, und speichern Sie das Bild noch einmal als PNG oder BMP.</translation>
    </message>
    <message>
        <source>The file of that name is left as it was.</source>
        <translation>Die Datei dieses Namens bleibt, wie sie war.</translation>
    </message>
    <message>
        <source>No file was made.</source>
        <translation>Es wurde keine Datei angelegt.</translation>
    </message>
    <message>
        <source>The picture %1 has an Insert or a wipe that is not saved.<byte value="xd"/>Save it first?</source>
        <translation>Das Bild %1 enthält eine Einbettung oder Löschung, die noch nicht gespeichert ist.<byte value="xd"/>Soll es zuerst gespeichert werden?</translation>
    </message>
    <message>
        <source>%1 copied; removed from the clipboard in %2 s</source>
        <translation>%1 kopiert; wird in %2 s aus der Zwischenablage entfernt</translation>
    </message>
    <message>
        <source>%1 removed from the clipboard</source>
        <translation>%1 aus der Zwischenablage entfernt</translation>
    </message>
    <message>
        <source>Message: the Encryption page holds no encrypted text</source>
        <translation>Nachricht: Die Seite „Verschlüsselung“ enthält keinen verschlüsselten Text</translation>
    </message>
    <message>
        <source>Encrypted text</source>
        <translation>Verschlüsselter Text</translation>
    </message>
    <message>
        <source>State text</source>
        <translation>Zustandstext</translation>
    </message>
    <message>
        <source>About text</source>
        <translation>Info-Text</translation>
    </message>
    <message>
        <source>Picture file name</source>
        <translation>Dateiname des Bildes</translation>
    </message>
    <message>
        <source>Open a picture</source>
        <translation>Ein Bild öffnen</translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation>Kalender</translation>
    </message>
    <message>
        <source>What fits</source>
        <translation>Was hineinpasst</translation>
    </message>
    <message>
        <source>Pages</source>
        <translation>Seiten</translation>
    </message>
    <message>
        <source>Diary pages</source>
        <translation>Tagebuchseiten</translation>
    </message>
    <message>
        <source>Steganography pages</source>
        <translation>Steganografie-Seiten</translation>
    </message>
    <message>
        <source>Open image view</source>
        <translation>Ansicht des geöffneten Bildes</translation>
    </message>
    <message>
        <source>Covert image view</source>
        <translation>Ansicht des verdeckten Bildes</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Detectability: %1</source>
        <translation>Entdeckbarkeit: %1</translation>
    </message>
    <message>
        <source>Not enough memory to finish this command.</source>
        <translation>Der Speicher reicht nicht, um diesen Befehl zu Ende zu führen.</translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation>&amp;Passwort</translation>
    </message>
    <message>
        <source>Se&amp;ttings</source>
        <translation>E&amp;instellungen</translation>
    </message>
    <message>
        <source>&amp;Open text</source>
        <translation>&amp;Klartext</translation>
    </message>
    <message>
        <source>E&amp;ncryption</source>
        <translation>Verschlüsse&amp;lung</translation>
    </message>
    <message>
        <source>&amp;Steganography</source>
        <translation>&amp;Steganografie</translation>
    </message>
    <message>
        <source>Open ima&amp;ge</source>
        <translation>&amp;Geöffnetes Bild</translation>
    </message>
    <message>
        <source>&amp;Method</source>
        <translation>Ver&amp;fahren</translation>
    </message>
    <message>
        <source>&amp;Use password</source>
        <translation>Passwort &amp;verwenden</translation>
    </message>
    <message>
        <source>Use &amp;encrypted text</source>
        <translation>Verschlüsselten &amp;Text verwenden</translation>
    </message>
    <message>
        <source>&amp;Harder to detect</source>
        <translation>Schwerer zu &amp;entdecken</translation>
    </message>
    <message>
        <source>&amp;Covert image</source>
        <translation>Ver&amp;decktes Bild</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Übe&amp;r</translation>
    </message>
    <message>
        <source>Adaptive</source>
        <translation>Adaptiv</translation>
    </message>
    <message>
        <source>Hide the message in the samples where a change is hardest to see, by +1 or -1 steps</source>
        <translation>Die Nachricht in den Werten verstecken, an denen eine Änderung am schwersten zu sehen ist, in Schritten um +1 oder −1</translation>
    </message>
    <message>
        <source>Change a sample whose lowest bit must change by +1 or -1 instead of setting the bit: the same hidden bits, which the detectors of lowest-bit replacement do not see (Adaptive always does)</source>
        <translation>Einen Wert, dessen unterstes Bit sich ändern muss, um +1 oder −1 verschieben, statt das Bit zu setzen: dieselben versteckten Bits, die Detektoren für das Ersetzen des untersten Bits nicht sehen (Adaptiv tut das immer)</translation>
    </message>
</context>
<context>
    <name>UnsavedQuestion</name>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>&amp;Verwerfen</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
</context>
</TS>
