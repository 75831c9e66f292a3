# An echo: the dry signal, and repeats every 0.3 s, each half as loud as the one before. Run it with
# a tail so that the repeats die away after the input ends:
#   spcpp --in voice.wav --out voice-echo.wav --tail 2 examples/echo.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
out = ZQ_Buffer -t out
ZQ_Effect_Copy -i $in -o $out
# One group with one tap: it feeds half of what it hears back into the line, and adds 0.6 of it to
# the dry signal already in the output.
echo = ZQ_Effect_Deline -i $in -mode add -g -go $out -ga 0.6 -gf 0.5 -d -dt 0.3 -da 1.0
ZQ_Soundpipe $pipe -e
