-- Default datasets of the Kessac series, HART: device type 138 and its
-- Modbus variant with the PID controller, device type 139.
-- The cells and static-pressure ranges follow in KessacCells.sql.

INSERT INTO DeviceType (Label, SortOrder, TypeCode) VALUES
    ('Trivex HART 138 MV', 1, 138),
    ('Trivex HART 138 DP', 2, 138),
    ('Trivex Modbus MV', 3, 139);

INSERT INTO DeviceTypeText (DeviceType, CountryCode, Description) VALUES
    ('Trivex HART 138 MV', 1, 'Multivariable flow transmitter with computed mass and volume flow'),
    ('Trivex HART 138 MV', 49, 'Multivariabler Durchfluss-Messumformer mit berechnetem Massen- und Volumendurchfluss'),
    ('Trivex HART 138 DP', 1, 'Differential pressure transmitter with static pressure'),
    ('Trivex HART 138 DP', 49, 'Differenzdruck-Messumformer mit statischem Druck'),
    ('Trivex Modbus MV', 1, 'Multivariable transmitter with Modbus interface and PID controller'),
    ('Trivex Modbus MV', 49, 'Multivariabler Messumformer mit Modbus-Schnittstelle und PID-Regler');

-- Besides what every HART device of the family gets (HartItems.sql): a
-- square-root output, as a flow transmitter is mostly used.
INSERT INTO GeneralData (ObjectName, ObjectValue) VALUES
    ('ptrbLinType', '1');

INSERT INTO DeviceTypeData (DeviceType, ObjectName, ObjectValue) VALUES
    ('Trivex HART 138 MV', 'pbMultivariableFunction', '1'),
    ('Trivex HART 138 MV', 'pbMeterOption', '5'),
    ('Trivex HART 138 MV', 'mvMediumType', '1'),
    ('Trivex HART 138 MV', 'mvOutMassFlowUnit', '75'),
    ('Trivex HART 138 MV', 'mvOutMassFlowMaxValue', '1000'),
    ('Trivex HART 138 DP', 'pbMultivariableFunction', '0'),
    ('Trivex HART 138 DP', 'pbMeterOption', '2'),
    ('Trivex Modbus MV', 'pbMultivariableFunction', '1'),
    ('Trivex Modbus MV', 'pbMeterOption', '6'),
    ('Trivex Modbus MV', 'pidModeBlkTarget', '128'),
    ('Trivex Modbus MV', 'pidOutScale0', '0'),
    ('Trivex Modbus MV', 'pidOutScale100', '100'),
    ('Trivex Modbus MV', 'pidOutScaleUnit', '57'),
    ('Trivex Modbus MV', 'pidFfScale0', '0'),
    ('Trivex Modbus MV', 'pidFfScale100', '100');
