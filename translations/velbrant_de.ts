<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CoreMessages</name>
    <message>
        <source>Input plaintext is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong size of encrypted message.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrypted message does not seem to be valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrypted message contains %1 characters.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Encryption page does not hold encrypted text. Press Encrypt first, or untick Use encrypted text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please load an image first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message is empty. There is nothing to insert into an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image does not contain any message or a password is required.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message is too big to fit into an image: %1 bytes, at most %2 with %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Message has been successfully inserted.<byte value="xd"/>Message occupies %1% of an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secret message has been found.<byte value="xd"/>Plaintext message is %1 bytes long.<byte value="xd"/>Message occupies %2% of an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secret message has been found.<byte value="xd"/>Encrypted message is %1 bytes long.<byte value="xd"/>Message occupies %2% of an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Secret message has been found.<byte value="xd"/> message is %1 bytes long.<byte value="xd"/>Message occupies %2% of an image.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This picture already holds a hidden message (%1). Replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no image to clear<byte value="xd"/>Please load an image first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is larger than 1 MiB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is not UTF-8 text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; holds no state text: its [PasswordState] line is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; does not exist.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; cannot be read: permission denied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; cannot be read: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is a folder, not a file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state file &quot;%1&quot; is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The clipboard text is larger than 1 MiB.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The clipboard text is not UTF-8 text.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The clipboard text holds no state text: its [PasswordState] line is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid floating point value</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid date</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot load picture &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot save picture &quot;%1&quot;: %2.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1, %2 bytes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Naive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file cannot be opened (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name has no extension and the content is not a known picture format</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no reader for the extension &quot;.%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 reader says &quot;%2&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is too big: %1 x %2 pixels need %3 MB, more than the %4 MB a picture may take</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is not enough memory for %1 x %2 pixels</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the picture could not be converted to 8-bit RGB</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>there is no picture to save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the %1 writer has no open device to write to</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>writing %1 failed (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the folder &quot;%1&quot; does not exist</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the name has no extension to choose a writer by</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>no writer for the extension &quot;.%1&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the file is truncated or damaged</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiaryCaptions</name>
    <message>
        <source>I feel fine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>I feel terrific</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sleepy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tired</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Jogging</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ride a bike</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gym</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>swimming pool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yoga</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>couldn&apos;t sleep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>headache</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sick</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sore throat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>just cold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cough</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>running nose</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dizziness</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hungry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sunshine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>windy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>clouds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>nice breeze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gusts of wind</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>downpour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cold</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>freezing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>warm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fahrenheit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>snow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hail</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>heavy clouds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stormy clouds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>storm</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rainbow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tranquility</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>have seen a velbrant</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rabbit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>rat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fox</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>dog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>other people</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fallen tree</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>puddles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mud</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>river</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>creek</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fishing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>watching birds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hunting</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>deer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>small game</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>use calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tomorrow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>yesterday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>birthday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>anniversary</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>holiday</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>time off</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mother</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>father</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>sister</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>brother</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>uncle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>aunt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>cousin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>friend</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seeds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>seedlings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>pruning scissors</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>slugs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>raised beds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>planters</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bucket</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>apples</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>blackberry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>raspberry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>strawberry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tomatoes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>potatoes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>flowers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>shed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>soil</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>compost</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>polytunnel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>greenhouse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>earthquake</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>volcano</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tsunami</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>tornado</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>accident</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>bus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>lorry</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>fire</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>explosion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>riots</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>protests</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>demonstration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>collision</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>car</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hurricane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>scandal</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>corruption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>gossip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>hero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>charity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Well being</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Weather</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Park/Forest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Calendar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Garden</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>News</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TVelbrantMainForm</name>
    <message>
        <source>Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Common phrase:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checksum:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checksum doesn&apos;t take part in password calculation. It is just for the user to validate/compare page information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>temperature:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify temperature separately</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify calendar date separately.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>How many:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Verify &quot;how many&quot; separately.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Default state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Import state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Take the state text from the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Export state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Put the state text on the clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write the state text to a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load state</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read the state text from a file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy to clipboard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password hex:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encryption</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Encrypt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Decrypt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Method:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Steganography</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Picture to open</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open a picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Method</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Algorithm: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Naive</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Text options: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Use encrypted text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Extract</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source> Clear:  </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear to zero</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Random clear</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Covert image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Red</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Green</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blue</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Colour</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no image to save<byte value="xd"/>Please load an image first.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Velbrant Reva steganography program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>text files (*.txt)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The state could not be saved to &quot;%1&quot;:<byte value="xd"/>%2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The clipboard holds no text to import.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open picture</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Filename: <byte value="xd"/>%1<byte value="xd"/>will be saved in PNG format as:<byte value="xd"/>%2<byte value="xd"/>because %3 format is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 already exists.<byte value="xd"/>Do you want to replace it?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save covert image as</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
