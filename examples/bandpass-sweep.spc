# A band-pass sweep from 300 Hz up to 3 kHz: the input goes through two band-passes, and an envelope
# that holds for half a second and then falls away over about two seconds crossfades from the low band
# to the high one.
#   spcpp --in pad.wav --out pad-sweep.wav examples/bandpass-sweep.spc
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in
low = ZQ_Buffer
high = ZQ_Buffer
envelope = ZQ_Buffer
lowGain = ZQ_Buffer
highGain = ZQ_Buffer
out = ZQ_Buffer -t out
ZQ_Effect_Bapass -i $in -o $low -f 300 -q 0.7
ZQ_Effect_Bapass -i $in -o $high -f 3000 -q 0.7
# The envelope starts at 2^25; halved, it is the factor 1.0 (24 fraction bits) for the low band, and
# 1.0 less it, negated, the factor for the high one (a factor v of Koef multiplies by v × 128/127 and
# subtracts v × 2^31/127, so 0.9921875 subtracts exactly 2^24).
ZQ_Gener_Exp -o $envelope -beg 0.5 -time 0.6
ZQ_Effect_Koef -i $envelope -o $lowGain -oper mul -k 0.49609375
ZQ_Effect_Koef -i $lowGain -o $highGain -oper sub -k 0.9921875
ZQ_Effect_Oper -i1 $low -i2 $lowGain -o $out -oper mul
ZQ_Effect_Oper -i1 $high -i2 $highGain -o $out -oper mul -mode sub
ZQ_Soundpipe $pipe -e
