#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes every picture in resources/images/ from scratch:
#   banner.jpg / banner@2x.jpg   main window banner (portrait strip)
#   about.png  / about@2x.png    About box picture
#   icon-NN.png, keswold.svg     application icon
# Needs ImageMagick 6 (/usr/bin/convert) and the DejaVu fonts (fonts-dejavu).
set -euo pipefail

CONVERT=/usr/bin/convert
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/resources/images"
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

[[ -x $CONVERT ]] || { echo "$0: ImageMagick ($CONVERT) is missing" >&2; exit 1; }
fonts=$("$CONVERT" -list font)
for font in DejaVu-Sans DejaVu-Sans-Bold DejaVu-Sans-Mono; do
    grep -q "Font: $font\$" <<< "$fonts" ||
        { echo "$0: font $font is missing (package fonts-dejavu)" >&2; exit 1; }
done

# Brand colours
BLUE='#2c74b6'        # rgb(44,116,182), the list/field colour of the main window
TILE_TOP='#4289cc'
TILE_BOTTOM='#1f5d99'
NAVY='#004263'        # rgb(0,66,99)

# Strip comments, timestamps and other chunks that change from run to run.
# shellcheck disable=SC2054  # the commas belong to the option
PNG_OPTS=(-strip -define png:exclude-chunks=date,time)

###########################################################################
# Icon
#
# The icon is designed on a 32 x 32 grid: a rounded blue tile with a white
# key above a row of three "password dots".  Every edge lies on a whole grid
# unit, so the 32, 64, 128 and 256 pixel versions come out pixel-sharp.  The
# 16 pixel key is drawn by hand, pixel by pixel.
###########################################################################

# Everything is drawn 8 times too large on whole pixels and then reduced with
# a box filter, which gives exact, even anti-aliasing at every size.
SS=8

# icon_mvg U -> MVG drawing of the white key and dots, U pixels per grid unit.
# Grid coordinates are pixel edges; an ImageMagick rectangle names its first
# and last pixel, and circles are centred on pixel centres (hence the -1 and
# the half-pixel shift).
icon_mvg() {
    awk -v u="$1" 'BEGIN {
        # ring of the key: centre (9,11), outer radius 5, inner radius 2
        cx = 9*u - 0.5; cy = 11*u - 0.5
        printf "fill none stroke white stroke-width %d\n", 3*u
        printf "circle %.1f,%.1f %.1f,%.1f\n", cx, cy, cx + 3.5*u, cy
        printf "stroke none fill white\n"
        rect(13, 9, 28, 13)       # shaft
        rect(25, 13, 28, 17)      # long tooth
        rect(20, 13, 23, 16)      # short tooth
        for (i = 0; i < 3; i++) { # password dots
            x = (10 + 6*i)*u - 0.5; y = 24*u - 0.5
            printf "circle %.1f,%.1f %.1f,%.1f\n", x, y, x + 2*u, y
        }
    }
    function rect(x0, y0, x1, y1) {
        printf "rectangle %d,%d %d,%d\n", x0*u, y0*u, x1*u - 1, y1*u - 1
    }'
}

# The 16 pixel key and dots, pixel by pixel (inclusive pixel boxes).
ICON16_MVG='
fill white stroke none
rectangle 3,3 6,3
rectangle 2,4 7,4
rectangle 2,5 3,6
rectangle 6,5 7,6
rectangle 2,7 7,7
rectangle 3,8 6,8
rectangle 8,5 13,6
rectangle 12,7 13,9
rectangle 9,7 10,8
rectangle 3,11 4,12
rectangle 7,11 8,12
rectangle 11,11 12,12
fill rgba(255,255,255,0.45)
point 2,3
point 7,3
point 2,8
point 7,8
'

# make_tile BIGSIZE U FILE: the rounded blue tile at BIGSIZE pixels with U
# pixels per grid unit (the 16 pixel tile fills its whole square).
make_tile() {
    local big=$1 u=$2 file=$3 m r
    if (( big == 16 * SS )); then m=0; r=$(( 3 * SS )); else m=$u; r=$(( 7 * u )); fi
    local e=$(( big - m - 1 ))
    "$CONVERT" -size "${big}x${big}" xc:none \
        -sparse-color Barycentric "0,$m $TILE_TOP 0,$e $TILE_BOTTOM" \
        \( -size "${big}x${big}" xc:black -fill white \
           -draw "roundrectangle $m,$m $e,$e $r,$r" \) \
        -alpha off -compose CopyOpacity -composite "$file"
}

# make_icon SIZE FILE (SIZE: 16, or a multiple of 4)
make_icon() {
    local s=$1 file=$2
    local big=$(( s * SS )) u=$(( s * SS / 32 ))
    make_tile "$big" "$u" "$TMP/tile.png"
    if (( s == 16 )); then
        "$CONVERT" "$TMP/tile.png" -filter box -resize 16x16 \
            \( -size 16x16 xc:none +antialias -draw "$ICON16_MVG" \) \
            -compose over -composite "${PNG_OPTS[@]}" "PNG32:$file"
        return
    fi
    "$CONVERT" -size "${big}x${big}" xc:none -draw "$(icon_mvg "$u")" "$TMP/key.png"
    if (( s >= 48 )); then
        # soft shadow under the key to lift it off the tile
        "$CONVERT" "$TMP/tile.png" \
            \( "$TMP/key.png" -background '#082a4d' -shadow "50x$(( u / 2 ))+0+$(( u / 2 ))" \) \
            "$TMP/key.png" -background none -layers flatten \
            -filter box -resize "${s}x${s}" "${PNG_OPTS[@]}" "PNG32:$file"
    else
        "$CONVERT" "$TMP/tile.png" "$TMP/key.png" -compose over -composite \
            -filter box -resize "${s}x${s}" "${PNG_OPTS[@]}" "PNG32:$file"
    fi
}

# The same icon as scalable vector art, on the same 32 x 32 grid.
make_svg() {
    cat > "$1" <<SVG
<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 32 32">
  <title>Keswold</title>
  <defs>
    <linearGradient id="tile" x1="0" y1="1" x2="0" y2="31" gradientUnits="userSpaceOnUse">
      <stop offset="0" stop-color="$TILE_TOP"/>
      <stop offset="1" stop-color="$TILE_BOTTOM"/>
    </linearGradient>
    <filter id="shadow" x="-10%" y="-10%" width="120%" height="130%">
      <feGaussianBlur in="SourceAlpha" stdDeviation="0.5"/>
      <feOffset dy="0.5" result="blur"/>
      <feFlood flood-color="#082a4d" flood-opacity="0.5"/>
      <feComposite in2="blur" operator="in"/>
      <feMerge>
        <feMergeNode/>
        <feMergeNode in="SourceGraphic"/>
      </feMerge>
    </filter>
  </defs>
  <rect x="1" y="1" width="30" height="30" rx="7" fill="url(#tile)"/>
  <g fill="#ffffff" filter="url(#shadow)">
    <circle cx="9" cy="11" r="3.5" fill="none" stroke="#ffffff" stroke-width="3"/>
    <rect x="13" y="9" width="15" height="4"/>
    <rect x="25" y="13" width="3" height="4"/>
    <rect x="20" y="13" width="3" height="3"/>
    <circle cx="10" cy="24" r="2"/>
    <circle cx="16" cy="24" r="2"/>
    <circle cx="22" cy="24" r="2"/>
  </g>
</svg>
SVG
}

###########################################################################
# Shared pieces
###########################################################################

# A small deterministic random number generator, so that the glyph texture
# comes out the same on every machine.
RNG_STATE=20240611
rng() { # rng N -> REPLY in 0..N-1
    RNG_STATE=$(( (RNG_STATE * 1103515245 + 12345) % 2147483648 ))
    REPLY=$(( (RNG_STATE / 65536) % $1 ))
}

# Characters for the texture.  Leaves out those that ImageMagick reads as
# escapes in -annotate text (percent, backslash, quotes, at-sign).
GLYPHS='ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789#$&*+=?!<>{}[]~^:;/|'

# A no-break space (UTF-8) keeps its width where ImageMagick would drop a
# leading ordinary space.
NBSP=$'\xc2\xa0'

# glyph_texture W H STEP SIZE SEED FILE: white password characters on a
# transparent layer, in rows STEP pixels apart.  About one character in
# twenty is drawn brighter than the rest, as if just generated.
glyph_texture() {
    local w=$1 h=$2 step=$3 size=$4 file=$6 y x i cols dim lit ch args=()
    RNG_STATE=$5
    cols=$(( w * 10 / (size * 6) + 2 ))
    for (( y = 0; y < h; y += step )); do
        rng $(( size / 2 + 1 )); x=$(( -REPLY ))
        dim='' lit=''
        for (( i = 0; i < cols; i++ )); do
            rng ${#GLYPHS}; ch=${GLYPHS:REPLY:1}
            rng 20
            if (( REPLY == 0 )); then dim+=$NBSP; lit+=$ch; else dim+=$ch; lit+=$NBSP; fi
        done
        args+=( -fill 'rgba(255,255,255,0.5)' -annotate "+$x+$y" "$dim"
                -fill white -annotate "+$x+$y" "$lit" )
    done
    "$CONVERT" -size "${w}x${h}" xc:none -font DejaVu-Sans-Mono -pointsize "$size" \
        -gravity northwest "${args[@]}" "$file"
}

# fade_layer FILE W H X0,Y0 A X1,Y1 B: scale FILE's opacity by a linear ramp
# running from A percent at point X0,Y0 to B percent at point X1,Y1.
fade_layer() {
    "$CONVERT" "$1" \( +clone -alpha extract \
        \( -size "$2x$3" xc: -sparse-color Barycentric "$4 gray($5%) $6 gray($7%)" \) \
        -compose multiply -composite \) \
        -alpha off -compose CopyOpacity -composite "$1"
}

###########################################################################
# Banner: portrait strip down the left edge of the main window.
# Designed at 102 x 398; S is the scale (1, or 2 for high-DPI screens).
###########################################################################

make_banner() {
    local S=$1 file=$2
    local W=$(( 102 * S )) H=$(( 398 * S ))
    local u=$(( 4 * S ))    # supersampled pixels per design pixel for the key

    # background: blue at the top deepening to teal at the foot
    "$CONVERT" -size "${W}x${H}" xc: \
        -sparse-color Barycentric "0,0 $BLUE  $W,$(( H / 3 )) #1a578f  0,$H #0b4f5e" \
        "$TMP/b_bg.png"

    # password characters, brightest at the top, fading out downwards
    glyph_texture "$W" "$H" $(( 13 * S )) $(( 10 * S )) 7 "$TMP/b_glyphs.png"
    fade_layer "$TMP/b_glyphs.png" "$W" "$H" 0,0 17 "0,$H" 4

    # soft light behind the key
    "$CONVERT" -size "$(( 160 * S ))x$(( 160 * S ))" \
        'radial-gradient:rgba(255,255,255,0.22)-rgba(255,255,255,0)' \
        -page "-$(( 29 * S ))-$(( 10 * S ))" "$TMP/b_glow.png"

    # key motif: a white key hanging bit downwards, over a row of dots
    "$CONVERT" -size "$(( 102 * u ))x$(( 180 * u ))" xc:none -draw "
        fill none stroke white stroke-width $(( 6 * u ))
        circle $(( 51 * u )),$(( 44 * u )) $(( 51 * u + 11 * u )),$(( 44 * u ))
        fill white stroke none
        rectangle $(( 48 * u )),$(( 57 * u )) $(( 54 * u - 1 )),$(( 122 * u - 1 ))
        rectangle $(( 54 * u )),$(( 112 * u )) $(( 64 * u - 1 )),$(( 122 * u - 1 ))
        rectangle $(( 54 * u )),$(( 99 * u )) $(( 61 * u - 1 )),$(( 106 * u - 1 ))
        circle $(( 41 * u )),$(( 144 * u )) $(( 41 * u + 5 * u / 2 )),$(( 144 * u ))
        circle $(( 51 * u )),$(( 144 * u )) $(( 51 * u + 5 * u / 2 )),$(( 144 * u ))
        circle $(( 61 * u )),$(( 144 * u )) $(( 61 * u + 5 * u / 2 )),$(( 144 * u ))
        " -filter box -resize 25% "$TMP/b_key.png"

    # the name, set sideways to read upwards
    "$CONVERT" -size "${H}x${W}" xc:none \
        -font DejaVu-Sans-Bold -pointsize $(( 31 * S )) -kerning $(( 4 * S )) \
        -fill white -annotate "+$(( 20 * S ))+$(( 53 * S ))" 'KESWOLD' \
        -font DejaVu-Sans -pointsize $(( 11 * S )) -kerning $(( 2 * S )) \
        -fill 'rgba(255,255,255,0.72)' -annotate "+$(( 22 * S ))+$(( 71 * S ))" 'Dunmarrow' \
        -rotate -90 +repage "$TMP/b_name.png"

    "$CONVERT" "$TMP/b_bg.png" "$TMP/b_glyphs.png" "$TMP/b_glow.png" \
        \( "$TMP/b_key.png" -background '#06223d' -shadow "55x$(( 2 * S ))+0+$(( 2 * S ))" \) \
        "$TMP/b_key.png" \
        \( "$TMP/b_name.png" -background '#06223d' -shadow "60x$(( 2 * S ))+$(( 1 * S ))+0" \) \
        "$TMP/b_name.png" \
        -background none -layers flatten \
        -strip -sampling-factor 1x1 -quality 90 "$file"
}


###########################################################################
# About picture.  Designed at 415 x 174; S is the scale.  The top 16 rows
# sit above the visible part of the About window, so everything that
# matters stays below y = 24.  The window behind it is black.
###########################################################################

make_about() {
    local S=$1 file=$2
    local W=$(( 415 * S )) H=$(( 174 * S )) L=$(( 28 * S )) R=$(( 28 * S ))

    # navy background, lighter behind the icon, darkening towards the edges
    "$CONVERT" -size "${W}x${H}" xc: \
        -sparse-color Barycentric "0,0 #005178  $W,0 $NAVY  0,$H #002b42" \
        \( -size "${W}x${H}" radial-gradient:'rgba(0,0,0,0)'-'rgba(0,0,0,0.45)' \) \
        -compose over -composite \
        \( -size "$(( 220 * S ))x$(( 220 * S ))" \
           'radial-gradient:rgba(90,170,235,0.28)-rgba(90,170,235,0)' \
           -geometry "-$(( 42 * S ))-$(( 22 * S ))" \) -compose screen -composite \
        "$TMP/a_bg.png"

    # password characters on the right, fading out towards the text
    glyph_texture "$W" "$H" $(( 13 * S )) $(( 10 * S )) 11 "$TMP/a_glyphs.png"
    fade_layer "$TMP/a_glyphs.png" "$W" "$H" "$W,0" 14 "$(( W / 2 )),0" 0

    make_icon $(( 80 * S )) "$TMP/a_icon.png"

    local div=$(( 132 * S ))
    "$CONVERT" "$TMP/a_bg.png" "$TMP/a_glyphs.png" -compose over -composite \
        \( "$TMP/a_icon.png" -background black -shadow "60x$(( 3 * S ))+0+$(( 3 * S ))" \) \
        -geometry "+$(( L - 6 * S ))+$(( 40 * S ))" -composite \
        "$TMP/a_icon.png" -geometry "+$L+$(( 44 * S ))" -composite \
        -font DejaVu-Sans-Bold -pointsize $(( 40 * S )) -kerning $(( 1 * S )) \
        -fill white -annotate "+$(( 126 * S ))+$(( 84 * S ))" 'Keswold' \
        -font DejaVu-Sans -pointsize $(( 14 * S )) -kerning $(( 1 * S )) \
        -fill '#9fcbef' -annotate "+$(( 128 * S ))+$(( 108 * S ))" 'password generator' \
        -fill 'rgba(255,255,255,0.2)' -draw "rectangle $L,$div $(( W - R - 1 )),$(( div + S - 1 ))" \
        -pointsize $(( 12 * S )) -kerning $(( 1 * S )) -gravity southwest \
        -fill 'rgba(255,255,255,0.85)' -annotate "+$L+$(( 19 * S ))" 'Dunmarrow' \
        -gravity southeast \
        -fill 'rgba(255,255,255,0.6)' -annotate "+$R+$(( 19 * S ))" 'Version 2.0' \
        "${PNG_OPTS[@]}" "PNG24:$file"
}

###########################################################################
# Main: remake everything, or only the groups named on the command line
# (icon, banner, about).
###########################################################################

groups=("$@")
(( ${#groups[@]} )) || groups=(icon banner about)
for g in "${groups[@]}"; do
    case $g in
        icon)
            for s in 16 32 48 64 128 256; do make_icon "$s" "$OUT/icon-$s.png"; done
            make_svg "$OUT/keswold.svg"
            ;;
        banner)
            make_banner 1 "$OUT/banner.jpg"
            make_banner 2 "$OUT/banner@2x.jpg"
            ;;
        about)
            make_about 1 "$OUT/about.png"
            make_about 2 "$OUT/about@2x.png"
            ;;
        *)
            echo "usage: $0 [icon] [banner] [about]" >&2
            exit 2
            ;;
    esac
done
