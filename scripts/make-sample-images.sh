#!/bin/sh
# Draws the pictures of every locale's Images folder with ImageMagick. The output
# is committed; run this again after changing a picture here.
set -e
cd "$(dirname "$0")/../data/Locales"

draw() { # locale accent brand
    dir="$1/Images"
    mkdir -p "$dir"
    accent="$2"
    brand="$3"
    convert -size 292x364 gradient:"$accent"-white \
        -fill white -draw "rectangle 0,250 292,364" \
        -fill "$accent" -pointsize 34 -annotate +20+300 "$brand" \
        -fill '#404040' -pointsize 14 -annotate +20+330 "Specification writer" \
        -quality 85 "$dir/splash.jpg"
    convert -size 145x33 xc:white -fill "$accent" -draw "roundrectangle 0,2 30,30 6,6" \
        -fill white -pointsize 20 -annotate +7+24 "K" \
        -fill "$accent" -pointsize 20 -annotate +38+24 "$brand" "$dir/logo.gif"
    convert -size 32x32 xc:"$accent" -fill white -pointsize 24 -gravity center \
        -annotate +0+0 "K" "$dir/icon.ico"
    convert -size 32x32 xc:'#7a1f2b' -fill white -pointsize 24 -gravity center \
        -annotate +0+0 "V" "$dir/vdicon.ico"
    convert -size 90x70 xc:'#e8e8e8' -stroke '#a0a0a0' -fill none \
        -draw "rectangle 4,4 85,65" -draw "line 4,4 85,65" -draw "line 85,4 4,65" \
        -quality 85 "$dir/Default.jpg"
    panel() { # file face label
        convert -size 90x110 xc:white -fill "$2" -stroke '#303030' \
            -draw "roundrectangle 8,6 82,104 6,6" -fill '#202830' -stroke none \
            -draw "rectangle 18,16 72,40" -fill '#70ff90' -pointsize 11 -annotate +22+32 "$3" \
            -fill '#f04040' -draw "circle 26,60 26,65" -fill '#f0c040' -draw "circle 45,60 45,65" \
            -fill '#40c040' -draw "circle 64,60 64,65" -quality 85 "$dir/$1"
    }
    panel KV200.jpg '#d8d8d8' 'KV-200'
    panel KV400.jpg '#c8ccd8' 'KV-400'
    panel KN10.jpg '#d8e8e0' 'KN-10'
    convert -size 80x60 xc:white -fill '#505a70' -draw "polygon 10,20 25,20 45,6 45,54 25,40 10,40" \
        -stroke '#505a70' -fill none -strokewidth 3 -draw "arc 40,14 64,46 -60,60" \
        -quality 85 "$dir/q-voice.jpg"
    convert -size 80x60 xc:white -stroke '#305080' -strokewidth 3 -fill '#a0c0e0' \
        -draw "circle 14,30 14,38" -draw "circle 66,14 66,22" -draw "circle 66,46 66,54" \
        -draw "line 21,28 58,16" -draw "line 21,32 58,44" -quality 85 "$dir/q-network.jpg"
    convert -size 80x60 xc:white -fill '#f0e0a0' -stroke '#806020' -strokewidth 2 \
        -draw "circle 40,26 40,8" -fill '#806020' -draw "rectangle 32,44 48,54" \
        -quality 85 "$dir/q-light.jpg"
}

draw USA '#b01c24' 'Korvel'
draw VARDEN_UK '#1c4fb0' 'Varden'
