# A spectral noise gate: it learns the noise from the first second of the input, which must hold the
# noise alone, and then takes that noise out of the voice that follows. Made for 48 kHz input:
#   spcpp --in noisy-voice.wav --out cleaned.wav --tail 0.05 examples/noise_gate.spc
# The gate filters by spectra of 1024 points, and the output is the input filtered, 1025 samples
# (21 ms) late. The script needs whole blocks of 512; the stream's last block is shorter unless the
# input fills it, and a tail of 0.05 s lets the end of the input out before that block and leaves it
# only silence.
#
# Each filter has 1024 taps and is applied as two halves (partitions) of 512: the first half meets the
# spectrum of the last 1024 samples, the second half the same spectrum 512 samples earlier. Of the
# 1024 samples that come back, the 512 oldest are the filter's whole, exact output; in the others
# the filter wraps round the block. Blocks of 512 take exactly those, so the blocks join without a
# seam (overlap-save), and a signal that the gate passes comes back whole.
pipe = ZQ_Soundpipe -bl 512 -b
in = ZQ_Buffer -t in

# The noise alone: the first second of the input (an envelope that holds 1 for a second, then is 0),
# kept going round a delay line as long as it is (48001 samples) from then on.
envelope = ZQ_Buffer
half = ZQ_Buffer
first = ZQ_Buffer
noise = ZQ_Buffer
ZQ_Gener_Exp -o $envelope -beg 1.0 -time 0
# The envelope is 2^25, a factor of 2 with 24 fraction bits; a half of it lets the input through as it is.
ZQ_Effect_Koef -i $envelope -o $half -oper mul -k 0.49609375
ZQ_Effect_Oper -i1 $in -i2 $half -o $first -oper mul
ZQ_Effect_Copy -i $first -o $noise
ZQ_Effect_Deline -i $first -mode add -g -go $noise -ga 1.0 -gf 1.0 -d -dt 1.0 -da 1.0

# A gate that learns all the time, from the noise alone: its profile is the noise's spectrum.
noiseTransform = ZQ_Fourier_Transform -i $noise -s 9
noiseSpectrum = ZQ_Fourier_Transform $noiseTransform -w
learner = ZQ_Fourier_Noisegate -i $noiseSpectrum -s $noise -a 1
learnt = ZQ_Fourier_Noisegate $learner -w

# The gate over the input, which learns nothing itself: it takes the learner's profile every block.
# Its own delay line runs after it, so the spectrum that meets the filter's second half is a block
# and 513 samples behind the input. The spectrum gated is 513 samples behind (a tap given as 512),
# so the two are the 512 samples apart that the filter's halves are.
late = ZQ_Buffer
ZQ_Effect_Deline -i $in -g -go $late -ga 1.0 -d -dt 512 -da 1.0
inTransform = ZQ_Fourier_Transform -i $late -s 9
inSpectrum = ZQ_Fourier_Transform $inTransform -w
gate = ZQ_Fourier_Noisegate -i $inSpectrum -s $in
profile = ZQ_Fourier_Noisegate $gate -w
ZQ_Effect_Copy -i $learnt -o $profile -before $gate

# The spectrum gated with the last block's filter and with this block's, blended half and half: the
# filter changes gently from block to block, and the blend of two unity filters is unity.
gated1 = ZQ_Fourier_Noisegate $gate -o1
gated2 = ZQ_Fourier_Noisegate $gate -o2
blend = ZQ_Buffer -l 2048
ZQ_Effect_Copy -i $gated1 -o $blend
ZQ_Effect_Copy -i $gated2 -o $blend -mode add
ZQ_Effect_Koef -i $blend -o $blend -oper mul -k 0.49609375

# Back to samples. Both directions of the transform turn the same way, so one round gives the 1024
# samples in reverse order; a second round puts them back.
back = ZQ_Fourier_Transform -i $blend -d backward -s 9
backSpectrum = ZQ_Fourier_Transform $back -w
reversed = ZQ_Buffer -l 1024
ZQ_Effect_Copy -i $backSpectrum -o $reversed -is 2
again = ZQ_Fourier_Transform -i $reversed -s 9
againSpectrum = ZQ_Fourier_Transform $again -w
forth = ZQ_Fourier_Transform -i $againSpectrum -d backward -s 9
forthSpectrum = ZQ_Fourier_Transform $forth -w
# The 512 oldest samples, the exact ones: the copy stops at the end of the block.
out = ZQ_Buffer -t out
ZQ_Effect_Copy -i $forthSpectrum -o $out -is 2
ZQ_Soundpipe $pipe -e
