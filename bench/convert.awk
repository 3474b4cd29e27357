# Convert a board listing in one pass, byte for byte as zorlx does in three,
# for the whole-conversion comparison of scripts/bench:
#
#   LC_ALL=C mawk -f bench/convert.awk -v dotColumn=10 -v nameColumn=2 \
#       -v descriptionColumn=34 -v markerLength=9 -v marker='File Area' FILES.LST >FILES.BBS
#
# The five variables are the type's fields from ZORLX.CFG. With -v intermediate=1
# it writes instead what zorlx keeps in its intermediate file NAME.TMP.
#
# Rules, per listing line:
# - a file record has a lone "." at dotColumn and at least one character behind it;
# - otherwise, when markerLength is not 0, a line holding the marker is an area
#   header: a rule line of 80 bytes 205, the header, a rule line (in the
#   intermediate file the header carries the flag byte 251 in front);
# - every other line is dropped.
# The marker is compared over markerLength characters from every position, so
# with a markerLength above the marker's length only a line that ends with the
# marker holds it, and with a smaller one no line does. A line that is a record
# and holds the marker is a record. The reformatting pass then treats each
# intermediate line by its start, and a record of the listing goes through the
# same tests: one that starts with the 80-byte rule is copied whole, one that
# starts with byte 251 loses that byte, any other becomes its 12-character name
# field from nameColumn with every blank removed, one blank, and the text from
# descriptionColumn with its leading blanks removed.
#
# Not modelled (the generated listings hold none of them): line ends other than
# CR LF (zorlx ends a line at a lone CR and keeps a lone LF in the line, with
# its own rule for a CR right behind LFs), bytes 0 (zorlx drops them), byte 26
# (zorlx stops reading there), lines longer than 32,767 bytes (zorlx fails), a
# marker holding a backslash (-v reads escapes in it), and column values that
# zorlx rejects with error code 5.

BEGIN {
    RS = "\r\n"
    ORS = "\r\n"
    FS = "\r" # no rule uses fields: a separator the lines lack saves splitting them
    if (dotColumn < 2 || nameColumn < 1 || descriptionColumn < 1 || markerLength < 0) {
        print "convert.awk: column values that zorlx rejects" > "/dev/stderr"
        exit 2
    }
    rule = ""
    for (i = 0; i < 80; i++)
        rule = rule "\315"
    flag = "\373"
    markerSize = length(marker)
}

function holdsMarker(line) {
    if (markerLength == 0 || markerLength < markerSize)
        return 0
    if (markerLength == markerSize)
        return markerSize > 0 && index(line, marker) > 0
    return markerSize > 0 && length(line) >= markerSize && substr(line, length(line) - markerSize + 1) == marker
}

function isFileRecord(line) {
    return substr(line, dotColumn, 1) == "." && substr(line, dotColumn - 1, 1) != "." \
        && substr(line, dotColumn + 1, 1) != "." && length(line) > dotColumn
}

# One line of the intermediate file as the reformatting pass writes it.
function reformatted(line,    name, description) {
    if (substr(line, 1, 80) == rule)
        return line
    if (substr(line, 1, 1) == flag)
        return substr(line, 2)
    name = substr(line, nameColumn, 12)
    gsub(/ /, "", name)
    description = substr(line, descriptionColumn)
    sub(/^ +/, "", description)
    return name " " description
}

isFileRecord($0) {
    print (intermediate ? $0 : reformatted($0))
    next
}

holdsMarker($0) {
    print rule
    print (intermediate ? flag $0 : $0)
    print rule
}
