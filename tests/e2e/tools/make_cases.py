#!/usr/bin/env python3
"""Writes the case folders of tests/e2e/cases (layout in tests/e2e/e2e.h).

The expected files of runs come from reference.py, an independent model of a
stress-mode run, and hydro_reference.py, the same for the hydrodynamic modes;
the console texts and the stop cases are written out here as the program must
print them. Run it once after changing a case; the folders it
writes are committed."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import hydro_reference  # noqa: E402
import reference  # noqa: E402

CASES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases")


def conc_text(conc):
    return " ".join(repr(c) if c else "0." for c in conc)


def first_line(mode, d, salin, temp, conc, bed):
    rows = len(bed)
    values = [str(mode), repr(d), repr(salin), repr(temp), conc_text(conc), str(rows)]
    for column in range(3):
        values += [repr(row[column]) for row in bed]
    return "  ".join(values)


def write_case(name, args=(), inputs=None, expected=None, console="", status=0, links=None,
               stdin=None):
    folder = os.path.join(CASES, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "args"), "w") as f:
        f.write("".join(a + "\n" for a in args))
    if stdin is not None:
        with open(os.path.join(folder, "stdin"), "w") as f:
            f.write(stdin)
    with open(os.path.join(folder, "console"), "w") as f:
        f.write(console)
    with open(os.path.join(folder, "status"), "w") as f:
        f.write("%d\n" % status)
    if links:
        with open(os.path.join(folder, "links"), "w") as f:
            f.write("".join("%s %s\n" % link for link in links))
    for sub, files in (("input", inputs), ("expected", expected)):
        for path, text in (files or {}).items():
            full = os.path.join(folder, sub, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", newline="") as f:
                f.write(text)


# What the program says at the end of a run whose .txt file holds notes.
def noted_console(base):
    return " Some input lines were passed over or joined: see %s.txt.\n" % base


def passed_over(first, last=None):
    """The note of input lines the reader passed over."""
    last = first if last is None else last
    if first == last:
        text = "Input line %d was passed over: a data line could not be read from it." % first
    else:
        text = ("Input lines %d to %d were passed over: a data line could not be read from them."
                % (first, last))
    return (first, last, text)


def joined(first, last):
    """The note of input lines read as one data line."""
    return (first, last, "Input lines %d to %d were read as one data line." % (first, last))


def repeated(line):
    """The note of a line of only a "/"."""
    return (line, line,
            "Input line %d was read as a data line that takes all its values from the line before."
            % line)


def not_read(line):
    """The note of a data line the end of the file cut short."""
    return (line, line, "Input line %d was not read: the input file ended before its data line "
                        "was complete." % line)


def run_files(base, mode, title, first, lines, notes=()):
    tab, dat, txt = reference.stress_run(mode, title, first, lines, notes=notes)
    return {base + ".tab": tab, base + ".dat": dat, base + ".txt": txt}


def hydro_files(base, title, first, lines, notes=()):
    tab, dat, txt, da1, da2, not_converged = hydro_reference.hydro_run(title, first, lines,
                                                                       notes=notes)
    assert not not_converged
    return {base + ".tab": tab, base + ".dat": dat, base + ".txt": txt, base + ".da1": da1,
            base + ".da2": da2}


def hydro(dt, d, uz, z, cdir, ht, per, wdir, rhinp=0.0, rlinp=0.0, salin=30.0, temp=10.0,
          iopt1=1, gd=0.0002, beta=0.0, rhos=2000.0, timedr=0.0, aulva=0.0):
    """The text of a hydrodynamic data line and its values. The bed option,
    grain size, sediment density and step length given are replaced by the
    program."""
    values = dict(dt=dt, iopt1=iopt1, d=d, uz=uz, z=z, cdir=cdir, ht=ht, per=per, wdir=wdir,
                  gd=gd, rhinp=rhinp, rlinp=rlinp, beta=beta, rhos=rhos, salin=salin, temp=temp,
                  timedr=timedr, aulva=aulva)
    text = " ".join(str(values[k]) if isinstance(values[k], int) else repr(values[k])
                    for k in hydro_reference.KEYS)
    return text, values


def hydro_input(title, first, data_lines):
    """data_lines: texts; returns the input text and the (line number, values)
    of the data lines (tuples of text and values)."""
    text = title + "\n" + first_line(7, 10.0, 30.0, 10.0, first["conc"], first["bed"]) + "\n"
    read = []
    number = 2
    for item in data_lines:
        number += 1
        if isinstance(item, str):
            text += item + "\n"
        else:
            text += item[0] + "\n"
            read.append((number, item[1]))
    return text, read


ZERO = [0.0] * 21
BED3 = [(0.0, 0.1, 150.0), (0.01, 0.2, 200.0), (0.05, 0.4, 300.0)]


def still_water(mode=10):
    """No stress and no suspended sediment: nothing changes but the time."""
    return dict(d=2.5, salin=30.0, temp=10.0, conc=ZERO, bed=BED3)


def simple_input(title, mode, first, data_lines):
    text = title + "\n" + first_line(mode, first["d"], first["salin"], first["temp"],
                                     first["conc"], first["bed"]) + "\n"
    return text + "".join(l + "\n" for l in data_lines)


def data(number, dt, taucws, sscmes=0.0, obs2=0.0, rot=0.0):
    return (number, dt, taucws, sscmes, obs2, rot)


OPEN_ERROR = ("Error during opening of the file %s\n\n"
              "For explanation of command-line syntax, use : \"lumora -?\"\n")
NO_FIRST_LINE = " The input file has no complete first data line.\n"


def example_files():
    """IN1D.DAT, OUT1D.LST and INDATA.CST as "-e" must write them, built by hand."""
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "example_files")
    names = ("IN1D.DAT", "OUT1D.LST", "INDATA.CST")
    return {name: open(os.path.join(folder, name), newline="").read() for name in names}


def overwrite_question(name):
    return ("\nThe existing file %s will be overwritten, \ndo you want to continue ? (Y/N)\n"
            % name)


def file_error(name):
    return "\nError during opening/writing file %s\n\n" % name


def usage_text():
    """The usage text built from its record layout: pieces, T columns and line ends."""
    p, v = "LUMORA", "version 1.04"

    def at(column, text, line=""):
        return line.ljust(column - 1) + text

    lines = [
        "",
        "Command-line syntax for using the 1D-time version of Varnox" + " (" + v + ")",
        "",
        p + " -?  Show the present help text",
        p + '     By default the input file is "IN1D.DAT"',
        '           and output files are "OUT1D.*", ',
        "",
        "The files can also be specified as follow:",
        p + " inputfile",
        p + " inputfile outputfile",
        p + " inputfile outputfile paramfile     Modify the default" + " parameters ",
        at(46, 'according to the file "paramfile"'),
        "",
        '"inputfile" must be with extension, "outputfile must be without' + " extension.",
        "",
        at(12, "Show the licence", p + " -L"),
        at(12, 'Generate the example files "IN1D.DAT" (input data)' + " and ", p + " -e"),
        at(12, '"INDATA.CST" (modification of default parameters), and ' + "write the "),
        at(12, "list of abbreviations used in the output files to the " + "file"),
        at(12, '"OUT1D.LST"'),
        "",
    ]
    return "".join(line + "\n" for line in lines)


def licence_text():
    """The project's licence, under the program's name and version."""
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..")
    licence = open(os.path.join(root, "LICENSE")).read()
    return "\nLUMORA version 1.04\n\n" + licence + "\n"


def main():
    shutil.rmtree(CASES, ignore_errors=True)
    os.makedirs(CASES)

    # --- text options
    usage = usage_text()
    write_case("usage", args=["-?"], console=usage)
    write_case("usage_c_ignores_other_arguments", args=["-C", "x.in", "y"], console=usage)
    write_case("licence", args=["-l"], console=licence_text())
    write_case("usage_long_option", args=["--help", "x.in"], console=usage)
    write_case("version", args=["--version", "x.in"], console="lumora 1.04\n")

    # --- runs
    title = "One data line, no stress and no suspended sediment"
    first = still_water()
    text = simple_input(title, 10, first, ["60 0."])
    write_case("one_line_run", args=["flume.in"], inputs={"flume.in": text},
               expected=run_files("flume", 10, title, first, [data(3, 60, 0.0)]))

    # A file named like an option is still an input file when given with its folder.
    write_case("option_named_file_by_path", args=["./--help"], inputs={"--help": text},
               expected=run_files("out1d", 10, title, first, [data(3, 60, 0.0)]))

    title = "A first data line and nothing else"
    write_case("first_line_only", args=["only.first.in"],
               inputs={"only.first.in": simple_input(title, 10, first, [])},
               expected=run_files("only", 10, title, first, []))

    title = "Rejected lines: codes in the .txt file, no time for them"
    lines = ["DT TAUCWS", "90 0.5", "60 -1", "120 0.", "90 -0.5", "60 0."]
    write_case("error_lines", args=["errors.in"],
               inputs={"errors.in": simple_input(title, 10, first, lines)},
               expected=run_files("errors", 10, title, first,
                                  [data(4, 90, 0.5), data(5, 60, -1.0), data(6, 120, 0.0),
                                   data(7, 90, -0.5), data(8, 60, 0.0)]))

    # Deposition in MODE 11: one sub-step per line, whatever its length.
    title = "MODE 11: settling from still water, one step per line"
    conc = list(ZERO)
    conc[5], conc[9], conc[13] = 0.02, 0.03, 0.01
    first = dict(d=2.0, salin=30.0, temp=10.0, conc=conc, bed=BED3)
    write_case("mode11_deposition", args=["settle.in"],
               inputs={"settle.in": simple_input(title, 11, first, ["300 0.", "3600 0.", "45 0."])},
               expected=run_files("settle", 11, title, first,
                                  [data(3, 300, 0.0), data(4, 3600, 0.0), data(5, 45, 0.0)]))

    # Erosion, then deposition on the eroded bed, then erosion of the fresh mud and below.
    title = "MODE 10: erosion, deposition, erosion again"
    bed = [(0.0, 0.1, 150.0), (0.002, 0.3, 250.0), (0.02, 0.6, 400.0)]
    first = dict(d=2.5, salin=30.0, temp=10.0, conc=ZERO, bed=bed)
    write_case("mode10_erosion_deposition", args=["tide.in"],
               inputs={"tide.in": simple_input(title, 10, first, ["300 0.4", "600 0.", "180 0.25"])},
               expected=run_files("tide", 10, title, first,
                                  [data(3, 300, 0.4), data(4, 600, 0.0), data(5, 180, 0.25)]))

    # MODE 12 shows the measured concentration; free-form syntax of every kind, CR LF ends.
    title = "Free-form input: commas, tabs, repeat counts, comments, CR LF line ends"
    first = dict(d=3.0, salin=30.0, temp=10.0, conc=ZERO, bed=[(0.0, 0.1, 100.0), (0.3, 0.2, 200.0)])
    text = "\r\n".join([
        title,                               # 1
        "MODE DEPTH SALIN TEMP",             # 2: a word, passed over
        "12, 3.0, 30., 10.,",                # 3: the first data line starts here
        "\t21*0.",                           # 4
        " 2  0. 0.3\t0.1 0.2  100. 200.",    # 5: ... and ends here
        "",                                  # 6
        "DT TAUCWS SSCMES",                  # 7
        "60 0. 0.5",                         # 8
        "120,0.,0.25 values after the last one are ignored",  # 9
        "60 0. /",                           # 10: the measured value stands
        "comment 1",                         # 11: 'comment' is not a number
        "60 /",                              # 12
        "1.5 0. 0.1",                        # 13: an integer with a decimal point
        "60 2*0.",                           # 14
        "60,,0.4",                           # 15: an empty value keeps the stress
        "30 -0.1 0.",                        # 16: code 21
        "  30",                              # 17: a data line over two lines
        "  0. 0.125",                        # 18
    ]) + "\r\n"
    lines = [data(8, 60, 0.0, 0.5), data(9, 120, 0.0, 0.25), data(10, 60, 0.0, 0.25),
             data(12, 60, 0.0, 0.25), data(14, 60, 0.0, 0.0), data(15, 60, 0.0, 0.4),
             data(16, 30, -0.1, 0.0), data(17, 30, 0.0, 0.125)]
    notes = [joined(3, 5), passed_over(13), joined(17, 18)]
    write_case("mode12_freeform_syntax", args=["syntax.inp"], inputs={"syntax.inp": text},
               expected=run_files("syntax", 12, title, first, lines, notes),
               console=noted_console("syntax"))

    # MODE 14: the title announces the flume correction; codes 22 to 24.
    title = "Flume\trun\t\t3"
    first = still_water()
    lines = ["60 0. 0.2 10. 0.5", "90 0. 0.1 150. 1.", "60 0. -0.1 10. -1", "120 0. 0.3 100. 0."]
    write_case("mode14_codes", args=["gyro.in"],
               inputs={"gyro.in": simple_input(title, 14, first, lines)},
               expected=run_files("gyro", 14, title, first,
                                  [data(3, 60, 0.0, 0.2, 10.0, 0.5), data(4, 90, 0.0, 0.1, 150.0, 1.0),
                                   data(5, 60, 0.0, -0.1, 10.0, -1.0),
                                   data(6, 120, 0.0, 0.3, 100.0, 0.0)]))

    # The reader's notes: lines passed over that begin like numbers or lose a
    # value, lines joined into one data line (the first data line over three
    # lines, an empty line inside), lines of only a "/", a data line cut by the
    # end of the file. Comment lines of words are not noted. The reading is as
    # it always was; only the .txt file and the console tell of it.
    title = "Notes of the reader"
    bed = [(0.0, 0.5, 300.0), (0.01, 1.0, 350.0), (0.05, 2.0, 400.0)]
    first = dict(d=2.5, salin=30.0, temp=10.0, conc=ZERO, bed=bed)
    head = first_line(10, 2.5, 30.0, 10.0, ZERO, bed).split("  ")
    text = "\n".join([
        title,                                  # 1
        "  ".join(head[:4]),                    # 2: the first data line starts here,
        head[4],                                # 3
        "  ".join(head[5:]),                    # 4: ... and ends here
        "item 3: stresses every ten minutes",   # 5: words, not noted
        "600 0.3",                              # 6
        "600 nan",                              # 7: passed over
        "600 NA",                               # 8: passed over
        "600",                                  # 9: passed over from here
        "0.5x",                                 # 10: ... to here
        "a comment line",                       # 11
        "600.5 0.3",                            # 12: not an integer
        "a comment line",                       # 13
        "120.",                                 # 14
        "a comment line",                       # 15
        "2 word",                               # 16
        "60 ",                                  # 17: the stress is missing, so
        "1 0.3",                                # 18: this line's 1 is taken as it
        "/",                                    # 19: all values of line 17
        "// a comment that repeats the line",   # 20
        "60",                                   # 21
        "",                                     # 22
        "0.1",                                  # 23
        "60",                                   # 24: the file ends inside it
    ]) + "\n"
    lines = [data(6, 600, 0.3), data(17, 60, 1.0), data(19, 60, 1.0), data(20, 60, 1.0),
             data(21, 60, 0.1)]
    notes = [joined(2, 4), passed_over(7), passed_over(8), passed_over(9, 10), passed_over(12),
             passed_over(14), passed_over(16), joined(17, 18), repeated(19), repeated(20),
             joined(21, 23), not_read(24)]
    write_case("notes_of_the_reader", args=["notes.in"], inputs={"notes.in": text},
               expected=run_files("notes", 10, title, first, lines, notes),
               console=noted_console("notes"))

    # Past 100 notes, one closing line counts the input lines of the rest.
    body = []
    for _ in range(120):
        body += ["60 word", "a comment line"]
    body.append("60 0.1")
    lines = [data(3 + len(body) - 1, 60, 0.1)]
    notes = [passed_over(3 + 2 * k) for k in range(120)]
    write_case("notes_past_one_hundred", args=["many.in"],
               inputs={"many.in": simple_input(title, 10, first, body)},
               expected=run_files("many", 10, title, first, lines, notes),
               console=noted_console("many"))

    # --- hydrodynamic runs: a bed that resists, little mud in suspension
    conc = list(ZERO)
    conc[5], conc[9], conc[13] = 0.005, 0.01, 0.005
    first = dict(conc=conc, bed=[(0.0, 0.2, 150.0), (0.001, 2.5, 250.0), (0.05, 4.0, 400.0)])
    title = "MODE 7: current, then waves, then both, in 10 m of water"
    text, read = hydro_input(title, first, [
        "DT IOPT1 D UZ Z CDIR HT PER WDIR GD RHINP RLINP BETA RHOS SALIN TEMP TIMEDR AULVA",
        hydro(120, 10.0, 0.3, 1.0, 40.0, 0.0, 0.0, 0.0, rhinp=0.02, rlinp=0.15),
        hydro(60, 10.0, 0.0, 1.0, 40.0, 1.0, 8.0, 70.0, salin=31.0, temp=12.0),
        "comment: waves and current; 150 s are two sub-steps, the odd 30 s are dropped",
        hydro(150, 10.0, 0.3, 1.0, 0.0, 1.0, 8.0, 30.0, salin=29.5, temp=9.0),
    ])
    write_case("mode7_current_waves_both", args=["tide7.in"], inputs={"tide7.in": text},
               expected=hydro_files("tide7", title, first, read))

    # A hydrodynamic line over two lines is one data line, and noted.
    title = "MODE 7: a data line over two lines"
    line_text, values = hydro(120, 10.0, 0.3, 1.0, 40.0, 0.5, 6.0, 70.0)
    split = line_text.split(" ")
    text, read = hydro_input(title, first, [" ".join(split[:7]), " ".join(split[7:]),
                                            hydro(60, 10.0, 0.2, 1.0, 40.0, 0.0, 0.0, 0.0)])
    read = [(3, values)] + read
    write_case("mode7_line_over_two_lines", args=["split7.in"], inputs={"split7.in": text},
               expected=hydro_files("split7", title, first, read, [joined(3, 4)]),
               console=noted_console("split7"))

    title = "MODE 7: rejected lines keep the time; codes in the .txt file"
    text, read = hydro_input(title, first, [
        hydro(60, 10.0, -0.1, 1.0, 0.0, 0.0, 0.0, 0.0, temp=0.0),   # 2, 19
        hydro(60, 0.0, 0.3, 0.5, 0.0, 0.0, 0.0, 0.0),               # 1, 3, 5, 9
        hydro(60, 10.0, 0.3, 1.0, 10.0, 0.0, 0.0, 0.0),
        hydro(0, 10.0, 0.3, 1.0, 10.0, 0.0, 0.0, 0.0),              # 20
        hydro(-60, 10.0, 0.3, 1.0, 10.0, 0.5, 6.0, 10.0, salin=50.0),  # 12, 20
        hydro(90, 10.0, 0.3, 1.0, 370.0, 0.5, 6.0, 10.0),           # 4
        hydro(90, 10.0, 0.3, 1.0, 10.0, 0.5, 6.0, 190.0),           # one sub-step of 60 s
    ])
    write_case("mode7_rejected_lines", args=["rejects.in"], inputs={"rejects.in": text},
               expected=hydro_files("rejects", title, first, read))

    # A zero roughness from the parameter file: the current alone still runs,
    # a line of waves with current never converges and is rejected with code 25,
    # and the run goes on from the state before it.
    title = "MODE 7: no bed roughness under waves and current"
    text, read = hydro_input(title, first, [
        hydro(120, 10.0, 0.3, 1.0, 40.0, 0.0, 0.0, 0.0),
        hydro(60, 10.0, 0.3, 1.0, 0.0, 1.0, 8.0, 30.0),
        hydro(60, 10.0, 0.3, 1.0, 40.0, 0.0, 0.0, 0.0),
    ])
    tab, dat, txt, da1, da2, not_converged = hydro_reference.hydro_run(title, first, read,
                                                                       z0coh=0.0)
    assert not_converged
    rough = " ".join(["-999."] * 25 + ["0.", "-999.", "-999", "-999"]) + "\n"
    log = ("Following default parameters for the cohesive algorithm were modified\n"
           "         Z0COH was set to  0.0000    \n\n\n")
    write_case("mode7_not_converged", args=["smooth.in", "smooth", "smooth.cst"],
               inputs={"smooth.in": text, "smooth.cst": rough},
               expected={"smooth.tab": tab, "smooth.dat": dat, "smooth.txt": log + txt,
                         "smooth.da1": da1, "smooth.da2": da2})

    # With the default roughness: a current measured at the roughness height
    # under waves, and a current speed far beyond any sea, give code 25 too;
    # the lines around them run as usual.
    title = "MODE 7: lines the boundary layer cannot be found for"
    text, read = hydro_input(title, first, [
        hydro(60, 10.0, 0.3, 1.0, 40.0, 0.5, 6.0, 30.0),
        hydro(60, 10.0, 0.3, 0.0002, 40.0, 0.5, 6.0, 30.0, salin=20.0),
        hydro(60, 10.0, 1e200, 1.0, 40.0, 0.5, 6.0, 30.0),
        hydro(120, 10.0, 0.3, 1.0, 40.0, 0.5, 6.0, 30.0),
    ])
    tab, dat, txt, da1, da2, not_converged = hydro_reference.hydro_run(title, first, read)
    assert not_converged
    write_case("mode7_code_25", args=["lost.in"], inputs={"lost.in": text},
               expected={"lost.tab": tab, "lost.dat": dat, "lost.txt": txt, "lost.da1": da1,
                         "lost.da2": da2})

    # --- file names
    title = "Default names"
    first = still_water()
    text = simple_input(title, 10, first, ["60 0."])
    out1d = run_files("out1d", 10, title, first, [data(3, 60, 0.0)])
    write_case("default_names", inputs={"in1d.dat": text}, expected=out1d)
    write_case("example_file_name", inputs={"IN1D.DAT": text}, expected=out1d)
    write_case("dat_input_keeps_default_base", args=["Run.DAT"], inputs={"Run.DAT": text},
               expected=out1d)
    write_case("second_name_is_the_base", args=["a.in", "result.x"], inputs={"a.in": text},
               expected=run_files("result.x", 10, title, first, [data(3, 60, 0.0)]))
    # Names are used whole: a folder name longer than 80 bytes, and a base
    # name with characters of two bytes where the 80th byte falls.
    folder = "a-folder-whose-name-alone-is-longer-than-the-eighty-bytes-that-names-were-cut-to-once"
    assert len(folder) > 80
    base = folder + "/r\u00e9sultat-\u00e9t\u00e9"
    write_case("long_names", args=[folder + "/tidal.in", base],
               inputs={folder + "/tidal.in": text},
               expected=run_files(base, 10, title, first, [data(3, 60, 0.0)]))
    write_case("output_would_overwrite_input", args=["run.txt"], inputs={"run.txt": text},
               console=" The output file run.txt would overwrite the input file.\n", status=1)
    write_case("output_would_overwrite_parameter_file", args=["a.in", "p", "p.dat"],
               inputs={"a.in": text, "p.dat": "-999\n"},
               console=" The output file p.dat would overwrite the parameter file.\n", status=1)
    write_case("output_folder_missing", args=["a.in", "missing/out"], inputs={"a.in": text},
               console="Error during opening of the file missing/out.tab\n", status=1)
    # Every output file is opened before any is created or emptied: the .tab
    # file, opened before the .dat file fails, is removed again.
    write_case("dat_file_cannot_be_created", args=["a.in", "out"],
               inputs={"a.in": text, "out.dat/keep": ""},
               console="Error during opening of the file out.dat\n", status=1)
    # After a write error every table file is cut back to the lines all of
    # them hold whole: the .tab file holds none, so the .dat file keeps its
    # header lines alone.
    files = run_files("out1d", 10, title, first, [])
    del files["out1d.tab"]
    write_case("write_error", inputs={"in1d.dat": text}, expected=files,
               links=[("out1d.tab", "/dev/full")],
               console=" Error during writing of the file out1d.tab\n", status=1)

    # A hydrodynamic run whose .da2 file cannot be made: the results of an
    # earlier run under the same base stay as they were.
    conc = list(ZERO)
    conc[5] = 0.01
    hydro_first = dict(conc=conc, bed=[(0.0, 0.2, 150.0), (0.001, 2.5, 250.0)])
    hydro_text, _ = hydro_input("MODE 7: no room for the .da2 file", hydro_first,
                                [hydro(60, 10.0, 0.3, 1.0, 40.0, 0.0, 0.0, 0.0)])
    write_case("da2_file_cannot_be_created", args=["a.in", "o"],
               inputs={"a.in": hydro_text, "o.tab": "earlier results\n",
                       "o.dat": "earlier\nresults\n", "o.da2/keep": ""},
               console="Error during opening of the file o.da2\n", status=1)

    # --- stops before any output file
    write_case("missing_input", console=OPEN_ERROR % "in1d.dat", status=1)
    write_case("option_like_name", args=["-h"], console=OPEN_ERROR % "-h", status=1)
    write_case("input_is_a_folder", args=["data.in"], inputs={"data.in/keep": ""},
               console=OPEN_ERROR % "data.in", status=1)
    write_case("empty_input", inputs={"in1d.dat": ""}, console=NO_FIRST_LINE, status=1)
    write_case("comment_line_only", args=["c.in"], inputs={"c.in": "Only a title\n"},
               console=NO_FIRST_LINE, status=1)
    write_case("incomplete_first_line", args=["c.in"],
               inputs={"c.in": "Title\n10 2.5 30. 10. 0. 0. 0.\nDT TAUCWS\n"},
               console=NO_FIRST_LINE, status=1)

    def stop_case(name, mode, d, salin, conc, bed_text, console):
        text = "Title\n%d %s %s 10. %s %s\n60 0.\n" % (mode, d, salin, conc_text(conc), bed_text)
        write_case(name, args=["s.in"], inputs={"s.in": text}, console=console, status=1)

    stop_case("nbed_too_large", 10, "2.5", "30.", ZERO, "21 60*0.5",
              " NBED must not be larger than  20.\n")
    stop_case("depth_zero", 12, "0.", "30.", ZERO, "1 0. 0.2 0.",
              " D must be greather than 0.\n")
    bad = list(ZERO)
    bad[2] = -0.1
    stop_case("negative_concentration", 10, "2.5", "30.", bad, "1 0. 0.2 0.",
              " All elements of CONC must be greather than 0.\n")
    stop_case("total_concentration", 10, "2.5", "30.", [50.5, 50.5] + [0.0] * 19, "1 0. 0.2 0.",
              " The total of CONC is too large.\n")
    stop_case("bed_not_defined", 10, "2.5", "30.", ZERO, "1 0. 0. 0.",
              " BEDCHA is not defined !\n")
    stop_case("bed_incorrect_nbed_0", 10, "2.5", "30.", ZERO, "0",
              "\n\nBEDCHA is incorrect !\n\n\n NBED =  0\n")
    stop_case("bed_layer_of_zero_thickness", 10, "2.5", "30.", ZERO,
              "3 0. 0.01 0.01 0.1 0.2 0.3 150. 200. 300.",
              "\n\nBEDCHA is incorrect !\n\n\n NBED =  3\n"
              "  1      0.00000000      0.10000000    150.00000000\n"
              "  2      0.01000000      0.20000000    200.00000000\n"
              "  3      0.01000000      0.30000000    300.00000000\n")
    stop_case("mode_13", 13, "2.5", "30.", ZERO, "1 0. 0.2 0.",
              " MODE 13 is not supported: use 10, 11, 12, 14 or a value below 10.\n")
    stop_case("mode_16", 16, "2.5", "30.", ZERO, "1 0. 0.2 0.",
              " MODE 16 is not supported: use 10, 11, 12, 14 or a value below 10.\n")
    stop_case("negative_salinity", 11, "2.5", "-1.", ZERO, "1 0. 0.2 0.",
              " SALIN must not be negative.\n")


    # --- the example files of "-e", and the example input file run as it is
    examples = example_files()
    lists = {name: examples[name] for name in ("OUT1D.LST", "INDATA.CST")}
    write_case("examples_written", args=["-e"], expected=examples)
    write_case("examples_refused", args=["-e"], stdin="n\n",
               inputs={"IN1D.DAT": "My own input file\n"}, expected=lists,
               console=overwrite_question("IN1D.DAT") + "\nGeneration of example IN1D.DAT aborted.\n")
    # A folder in the way of IN1D.DAT; the arguments after the option are ignored.
    write_case("examples_unwritable", args=["-E", "run.in", "run"], stdin="y\n",
               inputs={"IN1D.DAT/notes": "not the example\n"}, expected=lists,
               console=overwrite_question("IN1D.DAT") + file_error("IN1D.DAT"), status=1)
    example_input = examples["IN1D.DAT"]
    example_lines = example_input.split("\n")
    example_bed = [(0.0, 0.2, 200.0), (0.005, 0.3, 300.0), (0.02, 0.4, 400.0),
                   (0.05, 0.45, 450.0)]
    first = dict(d=0.5, salin=35.0, temp=20.0, conc=ZERO, bed=example_bed)
    number = example_lines.index("\t".join("120 0 2.2 0.8 0.5".split())
                                 + "\t30.5\t0.3\t3.5\t185.\t0\t0.0\t0.0\t0.0\t0.\t35.\t15.\t0\t0.") + 1
    write_case("example_input_run", inputs={"IN1D.DAT": example_input},
               expected=run_files("out1d", 14, example_lines[0], first,
                                  [data(number, 120, 0.0, 2.2, 0.8, 0.5)]))

    # --- MODE 14: the flume correction of the model and of the measurement
    title = "Gyroflume\tcalibration run"
    first = dict(d=0.5, salin=0.0, temp=0.0, conc=[0.05] + [0.0] * 20,
                 bed=[(0.0, 5.0, 300.0), (0.01, 5.0, 320.0)])
    # Two one-minute lines: the second loses the first one's loss and its own. Then a
    # line of two sub-steps: each corrects the value as read; correcting the value
    # the first sub-step had already corrected would remove the earlier loss twice,
    # and on long lines drive the measured value below zero. Then the flume at rest.
    lines = ["60 0.5 0.08 0.01 1.0", "60 0.5 0.08 0.01 1.0", "120 0.5 0.08 0.01 1.0",
             "60 0.5 0.08 0.01 0.0"]
    write_case("flume_correction", args=["flume.in"],
               inputs={"flume.in": simple_input(title, 14, first, lines)},
               expected=run_files("flume", 14, title, first,
                                  [data(3 + i, int(l.split()[0]), *map(float, l.split()[1:]))
                                   for i, l in enumerate(lines)]))

    # --- the parameter file
    title = "Consolidation\tswitched on by the parameter file"
    first = dict(d=1.0, salin=0.0, temp=0.0, conc=ZERO,
                 bed=[(0.0, 5.0, 300.0), (0.01, 5.0, 320.0)])
    parameters = "\n".join([
        "Consolidated bed",
        "CSULVA TMULVA TRULVA RKERO E0 CDISRUPT CLIM1 CLIM2 KFLOC MFLOC",
        "-999. -999. -999. -999.5 " + " ".join(["-999."] * 6),   # the placeholder is exactly -999
        " ".join(["-999."] * 9),
        " ".join(["-999."] * 8),
        "-999 1",
    ]) + "\n"
    log = ("Following default parameters for the cohesive algorithm were modified\n"
           "         RKERO was set to -999.50    \n"
           "         DOCOMPACT was set to   1\n\n\n")
    TAB, DAT, TXT = (reference.stress_run(10, title, first, [data(3, 120, 0.0)], docompact=1,
                                          log=log))
    write_case("param_consolidation", args=["bed.in", "bed", "bed.cst"],
               inputs={"bed.in": simple_input(title, 10, first, ["120 0."]), "bed.cst": parameters},
               expected={"bed.tab": TAB, "bed.dat": DAT, "bed.txt": TXT})

    title = "Parameter file test"
    first = dict(d=1.0, salin=35.0, temp=20.0, conc=ZERO,
                 bed=[(0.0, 5.0, 300.0), (0.01, 5.0, 320.0)])
    text = simple_input(title, 10, first, ["60 0."])
    write_case("param_example_read_back", args=["run.in", "run", "INDATA.CST"],
               inputs={"run.in": text, "INDATA.CST": examples["INDATA.CST"]},
               expected=run_files("run", 10, title, first, [data(3, 60, 0.0)]))
    # The parameter file is read and checked before any output file is made.
    write_case("param_missing", args=["run.in", "run", "none.cst"], inputs={"run.in": text},
               console=file_error("none.cst"), status=1)
    write_case("param_integer_with_point", args=["run.in", "run", "point.cst"],
               inputs={"run.in": text, "point.cst": " ".join(["-999."] * 27 + ["5.", "-999"]) + "\n"},
               console=file_error("point.cst"), status=1)
    write_case("param_wsclay_out_of_range", args=["run.in", "run", "range.cst"],
               inputs={"run.in": text,
                       "range.cst": "WSCLAY 22 would be a class that does not exist\n"
                                    + " ".join(["-999."] * 27 + ["22", "1"]) + "\n"},
               console=" WSCLAY must be between 0 and 21.\n", status=1)
    # A value outside the domain of its key: the first one in key order.
    values = ["-999."] * 27 + ["-999", "-999"]
    values[12], values[13], values[19] = "100", "0.", "-1"
    write_case("param_outside_its_domain", args=["run.in", "run", "domain.cst"],
               inputs={"run.in": text, "domain.cst": " ".join(values) + "\n"},
               console=" PRS = 100 is outside its range: it must be between 0 and 1.\n", status=1)
    # A parameter file that is not a regular file (here a folder) is not read.
    write_case("param_not_a_regular_file", args=["run.in", "run", "par.d"],
               inputs={"run.in": text, "par.d/keep": ""}, console=file_error("par.d"), status=1)


if __name__ == "__main__":
    main()
